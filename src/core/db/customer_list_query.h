// The query behind list_customers, apart so that its plan can be checked.
#pragma once

namespace db {

// One query for the list; each filter is switched off by its empty argument so that the
// SQL text stays fixed and every value is bound. The correlated subqueries look up the
// customer's rows through idx_conn_customer and idx_sess_customer.
inline constexpr const char* LIST_CUSTOMERS_SQL = R"(
SELECT cu.*,
    (SELECT GROUP_CONCAT(co.type || ':' || co.address, '|')
     FROM (SELECT type, address FROM connections
           WHERE customer_id = cu.id ORDER BY id) AS co) AS conn_summary,
    (SELECT MAX(s.started) FROM sessions AS s WHERE s.customer_id = cu.id) AS last_session
FROM customers AS cu
WHERE (:search = ''
       OR cu.name LIKE :pattern OR cu.company LIKE :pattern OR cu.phone LIKE :pattern
       OR cu.email LIKE :pattern OR cu.notes LIKE :pattern OR cu.tags LIKE :pattern
       OR EXISTS (SELECT 1 FROM connections AS co
                  WHERE co.customer_id = cu.id
                    AND (REPLACE(co.address, ' ', '') LIKE :compact
                         OR co.label LIKE :pattern)))
  AND (:tag = '' OR (',' || REPLACE(cu.tags, ' ', '') || ',') LIKE :tag_pattern)
  AND (:favorites_only = 0 OR cu.favorite = 1)
ORDER BY cu.favorite DESC, cu.name COLLATE NOCASE
)";

} // namespace db

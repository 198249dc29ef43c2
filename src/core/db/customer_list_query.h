// The query behind list_customers, apart so that its plan can be checked.
#pragma once

namespace db {

// One query for the list; each filter is switched off by its empty argument so that the
// SQL text stays fixed and every value is bound. The correlated subqueries look up the
// customer's rows through idx_conn_customer and idx_sess_customer. The search compares the
// customer's fields and each connection's label and address, the address without its blanks
// (search_function.h), after the cheaper filters. list_customers sorts the rows.
inline constexpr const char* LIST_CUSTOMERS_SQL = R"(
SELECT cu.*,
    (SELECT GROUP_CONCAT(co.type || ':' || co.address, '|')
     FROM (SELECT type, address FROM connections
           WHERE customer_id = cu.id ORDER BY id) AS co) AS conn_summary,
    (SELECT MAX(s.started) FROM sessions AS s WHERE s.customer_id = cu.id) AS last_session
FROM customers AS cu
WHERE (:favorites_only = 0 OR cu.favorite = 1)
  AND (:tag = '' OR (',' || REPLACE(cu.tags, ' ', '') || ',') LIKE :tag_pattern)
  AND (:search = ''
       OR search_matches(:search, cu.name, cu.company, cu.phone, cu.email, cu.notes, cu.tags,
                         (SELECT connection_search_text(co.address, co.label)
                          FROM connections AS co WHERE co.customer_id = cu.id)))
)";

} // namespace db

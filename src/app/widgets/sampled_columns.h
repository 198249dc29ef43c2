// Column widths from a sample of a table's rows: the heading and the first rows. Sizing a list
// of a year's sessions so costs no more than sizing one of a few hundred.
#pragma once

class QTableView;

namespace sampled_columns {

inline constexpr int SAMPLE_ROWS = 200;

// Sizes the column to the wider of its heading and its widest cell among the first `rows` rows.
void fit(QTableView& table, int column, int rows = SAMPLE_ROWS);
// The same for every column.
void fit_all(QTableView& table, int rows = SAMPLE_ROWS);

} // namespace sampled_columns

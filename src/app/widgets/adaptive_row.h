// A row of two parts: side by side while both fit, and the trailing part (usually buttons) on a
// line of its own under the leading one, aligned right, when the row gets too narrow. So a
// narrow window never pushes the buttons out of sight.
#pragma once

#include <QFrame>

class QBoxLayout;
class QHBoxLayout;

class AdaptiveRow : public QFrame {
    Q_OBJECT

public:
    // Which part takes the spare width while the parts stand side by side. Stacked, neither
    // takes spare height: the row keeps the height of its lines.
    enum class Spare { Leading, Trailing };

    explicit AdaptiveRow(Spare spare = Spare::Leading);

    // The part at the start; the part kept whole at the end.
    QHBoxLayout* leading() const { return leading_; }
    QHBoxLayout* trailing() const { return trailing_; }

    // The narrowest the row can be: the two parts stacked.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool _fits_side_by_side(int width) const;

    Spare spare_;
    QBoxLayout* outer_;
    QHBoxLayout* leading_;
    QHBoxLayout* trailing_;
};

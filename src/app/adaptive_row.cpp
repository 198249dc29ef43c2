#include "app/adaptive_row.h"

#include <QBoxLayout>
#include <QResizeEvent>
#include <algorithm>

AdaptiveRow::AdaptiveRow(QWidget* parent)
    : QFrame(parent), outer_(new QBoxLayout(QBoxLayout::LeftToRight, this)),
      leading_(new QHBoxLayout), trailing_(new QHBoxLayout) {
    // The row reports its own minimum (the stacked one); the layout must not impose the
    // side-by-side minimum on it.
    outer_->setSizeConstraint(QLayout::SetNoConstraint);
    leading_->setContentsMargins(0, 0, 0, 0);
    trailing_->setContentsMargins(0, 0, 0, 0);
    // Pushes the trailing part to the right edge when it has a line of its own.
    trailing_->addStretch();
    outer_->addLayout(leading_, 1);
    outer_->addLayout(trailing_);
}

bool AdaptiveRow::fits_side_by_side(int width) const {
    const QMargins margins = outer_->contentsMargins();
    const int needed = margins.left() + leading_->minimumSize().width() + outer_->spacing() +
                       trailing_->sizeHint().width() + margins.right();
    return needed <= width;
}

QSize AdaptiveRow::minimumSizeHint() const {
    const QMargins margins = outer_->contentsMargins();
    const int width = std::max(leading_->minimumSize().width(), trailing_->sizeHint().width()) +
                      margins.left() + margins.right();
    return {width, outer_->minimumSize().height()};
}

void AdaptiveRow::resizeEvent(QResizeEvent* event) {
    const auto direction = fits_side_by_side(event->size().width()) ? QBoxLayout::LeftToRight
                                                                    : QBoxLayout::TopToBottom;
    if (outer_->direction() != direction) {
        outer_->setDirection(direction);
    }
    QFrame::resizeEvent(event);
}

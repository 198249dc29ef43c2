#include "app/widgets/adaptive_row.h"

#include <QBoxLayout>
#include <QResizeEvent>
#include <algorithm>

AdaptiveRow::AdaptiveRow(Spare spare)
    : spare_(spare), outer_(new QBoxLayout(QBoxLayout::LeftToRight, this)),
      leading_(new QHBoxLayout), trailing_(new QHBoxLayout) {
    // The row reports its own minimum (the stacked one); the layout must not impose the
    // side-by-side minimum on it.
    outer_->setSizeConstraint(QLayout::SetNoConstraint);
    leading_->setContentsMargins(0, 0, 0, 0);
    trailing_->setContentsMargins(0, 0, 0, 0);
    // Pushes the trailing part to the right edge when it has a line of its own.
    trailing_->addStretch();
    outer_->addLayout(leading_, spare == Spare::Leading ? 1 : 0);
    outer_->addLayout(trailing_, spare == Spare::Trailing ? 1 : 0);
}

bool AdaptiveRow::_fits_side_by_side(int width) const {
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
    const auto direction = _fits_side_by_side(event->size().width()) ? QBoxLayout::LeftToRight
                                                                     : QBoxLayout::TopToBottom;
    if (outer_->direction() != direction) {
        outer_->setDirection(direction);
        // A stretch factor would give a stacked part spare height: a badge or field beside
        // the text would grow with it.
        const bool side_by_side = direction == QBoxLayout::LeftToRight;
        outer_->setStretchFactor(leading_, side_by_side && spare_ == Spare::Leading ? 1 : 0);
        outer_->setStretchFactor(trailing_, side_by_side && spare_ == Spare::Trailing ? 1 : 0);
        // The row's height changes with its lines: the layout around it asks again.
        updateGeometry();
    }
    QFrame::resizeEvent(event);
}

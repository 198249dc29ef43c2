#include "app/widgets/elided_label.h"

#include <QEvent>
#include <QResizeEvent>
#include <algorithm>

namespace {
// Below this a shortened text says too little; the layout keeps at least this much.
constexpr int MIN_WIDTH = 96;
// A width that any text fits (a larger one overflows inside Qt's eliding).
constexpr int WHOLE_WIDTH = 1 << 20;
} // namespace

ElidedLabel::ElidedLabel(Render render, const QString& whole_text, Qt::TextFormat format) {
    setTextFormat(format);
    set_content(std::move(render), whole_text);
}

void ElidedLabel::set_content(Render render, const QString& whole_text) {
    render_ = std::move(render);
    setToolTip(whole_text);
    setAccessibleName(whole_text);
    whole_ = render_(font(), WHOLE_WIDTH);
    _remeasure();
}

void ElidedLabel::_remeasure() {
    natural_.reset();
    if (isVisible()) {
        if (text() != whole_) {
            setText(whole_);
        }
        natural_ = QLabel::sizeHint();
        _fit(contentsRect().width());
    } else if (text() != whole_) {
        setText(whole_);
    }
    updateGeometry();
}

void ElidedLabel::_fit(int width) {
    // Until it is shown the label has no width of its own yet: it holds the whole text.
    const QString text =
        isVisible() ? render_(font(), std::max(0, width - 2 * margin() - indent())) : whole_;
    if (text != this->text()) {
        setText(text);
    }
}

QSize ElidedLabel::sizeHint() const {
    // Unmeasured only while hidden, when the label holds the whole text.
    if (!natural_) {
        natural_ = QLabel::sizeHint();
    }
    return *natural_;
}

QSize ElidedLabel::minimumSizeHint() const {
    const QSize natural = sizeHint();
    return {std::min(natural.width(), MIN_WIDTH), natural.height()};
}

bool ElidedLabel::event(QEvent* event) {
    const bool handled = QLabel::event(event);
    // The style sheet sets the font when the label is polished: measure again with it.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        _remeasure();
    }
    return handled;
}

void ElidedLabel::showEvent(QShowEvent* event) {
    QLabel::showEvent(event);
    _fit(contentsRect().width());
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    _fit(contentsRect().width());
}

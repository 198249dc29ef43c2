// A label whose text is made for the width it gets: a long name or address is shortened with
// "…" instead of widening the layout, and the tooltip holds the whole text.
#pragma once

#include <QLabel>
#include <functional>
#include <optional>

class ElidedLabel : public QLabel {
    Q_OBJECT

public:
    // The text for an available width; given a width that the whole text fits, the whole text.
    using Render = std::function<QString(const QFont& font, int width)>;

    ElidedLabel(Render render, const QString& whole_text, Qt::TextFormat format);

    // Shows another text, made for the width as the first one.
    void set_content(Render render, const QString& whole_text);

    // The natural size of the whole text; narrower only down to a few words.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Forgets the natural size after a change of font or style: a hidden label shows the whole
    // text and is measured when its size is first asked for; a shown one is measured now.
    void _remeasure();
    void _fit(int width);

    Render render_;
    // The rendering for a width that any text fits; it does not depend on the font.
    QString whole_;
    mutable std::optional<QSize> natural_;
};

// Size and place of the main window: the first start fits the screen's free area (without the
// taskbar), later starts take what the window had when it was closed, as long as it still lies
// on a screen.
#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <optional>

class QWidget;

namespace window_geometry {

// The window's area without its frame, from the remembered one (or nothing) and the free areas
// of the screens, the primary screen first. A remembered area is kept when enough of its title
// bar lies on a screen, made to fit that screen; otherwise its size (or the preferred size),
// fitted to the primary screen, is centred on it. The minimum wins over a smaller screen.
QRect placed(const std::optional<QRect>& remembered, const QList<QRect>& free_areas,
             QSize preferred, QSize minimum);

// Gives the window, not yet shown, its remembered or first size, place and maximised state.
void restore(QWidget& window, QSize preferred);

// Stores size, place and maximised state of the window in the settings; a failure is logged.
void remember(const QWidget& window);

} // namespace window_geometry

// Size and place of the main window: the first start fits the screen's free area (without the
// taskbar), later starts take what the window had when it was closed, as long as it still lies
// on a screen. The split of the customers page comes back with them.
#pragma once

#include "core/settings.h"

#include <QList>
#include <QRect>
#include <QSize>
#include <optional>

class QSplitter;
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

// The sizes of a splitter of `count` parts as stored; nothing unless they are `count` whole
// numbers from 1 to a screen's width.
std::optional<QList<int>> splitter_sizes(const settings::Value& stored, int count);

// Gives the splitter its remembered sizes; without usable ones it keeps its own.
void restore_splitter(QSplitter& splitter);

// Stores size, place and maximised state of the window and the splitter's sizes in the
// settings; a failure is logged.
void remember(const QWidget& window, const QSplitter& splitter);

} // namespace window_geometry

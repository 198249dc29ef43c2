#include "app/common/window_geometry.h"

#include "core/logfile.h"
#include "core/settings.h"

#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QSplitter>
#include <QWidget>
#include <algorithm>
#include <exception>
#include <string>

namespace window_geometry {

namespace {
// The frame that the system draws around the window before it is known (it is only once the
// window is shown): the title bar and the borders of Windows, in device-independent pixels.
constexpr QMargins FRAME(8, 32, 8, 8);
// How much of the title bar must lie on a screen for the window to be grabbed and moved.
constexpr int GRIP_WIDTH = 100;
constexpr int GRIP_HEIGHT = 16;
// Wider than any screen: a part of a splitter beyond it is no size the user left.
constexpr int LARGEST_PART = 1 << 15;
const char* const SPLITTER = "splitter";

bool grippable(const QRect& window, const QRect& area) {
    const QRect title(window.left(), window.top() - FRAME.top(), window.width(), FRAME.top());
    const QRect shown = title.intersected(area);
    return shown.width() >= std::min(GRIP_WIDTH, window.width()) && shown.height() >= GRIP_HEIGHT;
}

qint64 overlap(const QRect& a, const QRect& b) {
    const QRect common = a.intersected(b);
    return common.isEmpty() ? 0 : qint64(common.width()) * common.height();
}

// The window with its frame moved into the area as far as it fits, its top left first.
QRect inside(QRect framed, const QRect& area) {
    framed.moveRight(std::min(framed.right(), area.right()));
    framed.moveBottom(std::min(framed.bottom(), area.bottom()));
    framed.moveLeft(std::max(framed.left(), area.left()));
    framed.moveTop(std::max(framed.top(), area.top()));
    return framed;
}

QSize fitted(QSize size, const QRect& area, QSize minimum) {
    return size.boundedTo(area.marginsRemoved(FRAME).size()).expandedTo(minimum);
}

std::optional<QRect> stored_rect(const settings::Value& stored) {
    for (const char* member : {"x", "y", "width", "height"}) {
        if (!stored.contains(member) || !stored[member].is_number_integer()) {
            return std::nullopt;
        }
    }
    const QRect rect(stored["x"].get<int>(), stored["y"].get<int>(), stored["width"].get<int>(),
                     stored["height"].get<int>());
    return rect.isValid() ? std::optional<QRect>(rect) : std::nullopt;
}

QList<QRect> free_areas() {
    QList<QRect> areas;
    if (const QScreen* primary = QGuiApplication::primaryScreen()) {
        areas.append(primary->availableGeometry());
    }
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen != QGuiApplication::primaryScreen()) {
            areas.append(screen->availableGeometry());
        }
    }
    return areas;
}
} // namespace

QRect placed(const std::optional<QRect>& remembered, const QList<QRect>& free_areas,
             QSize preferred, QSize minimum) {
    if (free_areas.isEmpty()) {
        return QRect(QPoint(0, 0), remembered ? remembered->size() : preferred);
    }
    if (remembered) {
        const QRect* best = nullptr;
        for (const QRect& area : free_areas) {
            if (grippable(*remembered, area) &&
                (!best || overlap(*remembered, area) > overlap(*remembered, *best))) {
                best = &area;
            }
        }
        if (best) {
            const QRect framed(remembered->topLeft(), fitted(remembered->size(), *best, minimum));
            return inside(framed.marginsAdded(FRAME), *best).marginsRemoved(FRAME);
        }
    }
    const QRect& primary = free_areas.first();
    const QSize size = remembered ? remembered->size() : preferred;
    QRect framed(QPoint(0, 0), fitted(size, primary, minimum).grownBy(FRAME));
    framed.moveCenter(primary.center());
    return inside(framed, primary).marginsRemoved(FRAME);
}

void restore(QWidget& window, QSize preferred) {
    const std::optional<settings::Value> stored = settings::get(settings::WINDOW);
    const bool known = stored && stored->is_object();
    const std::optional<QRect> remembered = known ? stored_rect(*stored) : std::nullopt;
    window.setGeometry(placed(remembered, free_areas(), preferred, window.minimumSize()));
    if (remembered && stored->contains("maximized") && (*stored)["maximized"].is_boolean() &&
        (*stored)["maximized"].get<bool>()) {
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
    }
}

std::optional<QList<int>> splitter_sizes(const settings::Value& stored, int count) {
    if (!stored.is_array() || stored.size() != size_t(count)) {
        return std::nullopt;
    }
    QList<int> sizes;
    for (const settings::Value& part : stored) {
        if (!part.is_number_integer() || part.get<qint64>() < 1 ||
            part.get<qint64>() > LARGEST_PART) {
            return std::nullopt;
        }
        sizes.append(part.get<int>());
    }
    return sizes;
}

void restore_splitter(QSplitter& splitter) {
    const std::optional<settings::Value> stored = settings::get(settings::WINDOW);
    if (!stored || !stored->is_object() || !stored->contains(SPLITTER)) {
        return;
    }
    if (const std::optional<QList<int>> sizes =
            splitter_sizes((*stored)[SPLITTER], splitter.count())) {
        splitter.setSizes(*sizes);
    }
}

void remember(const QWidget& window, const QSplitter& splitter) {
    const QRect normal =
        window.normalGeometry().isValid() ? window.normalGeometry() : window.geometry();
    settings::Value stored = settings::Value::object();
    stored["x"] = normal.x();
    stored["y"] = normal.y();
    stored["width"] = normal.width();
    stored["height"] = normal.height();
    stored["maximized"] = window.windowState().testFlag(Qt::WindowMaximized);
    settings::Value parts = settings::Value::array();
    for (const int part : splitter.sizes()) {
        parts.push_back(part);
    }
    stored[SPLITTER] = std::move(parts);
    try {
        settings::set(settings::WINDOW, std::move(stored));
    } catch (const std::exception& error) {
        logfile::warning(std::string("Fenstergrösse nicht gespeichert: ") + error.what());
    }
}

} // namespace window_geometry

#include "app/common/password_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QList>
#include <QMimeData>
#include <QTimer>
#include <algorithm>

namespace password_clipboard {

namespace {
constexpr std::chrono::milliseconds DEFAULT_CLEAR_INTERVAL{30000};

// Formats that ask clipboard managers and the Windows clipboard history to leave the content
// out; Qt offers a custom MIME name on Windows as the clipboard format of that name.
const QByteArray FOUR_BYTE_ZERO(4, '\0');
const std::pair<const char*, QByteArray> SECRET_MARKS[] = {
    {"ExcludeClipboardContentFromMonitorProcessing", FOUR_BYTE_ZERO},
    {"CanIncludeInClipboardHistory", FOUR_BYTE_ZERO},
    {"CanUploadToCloudClipboard", FOUR_BYTE_ZERO},
    {"x-kde-passwordManagerHint", QByteArrayLiteral("secret")},
};

struct Pending {
    quint64 id;
    QString password;
};

std::chrono::milliseconds& clear_interval() {
    static std::chrono::milliseconds interval = DEFAULT_CLEAR_INTERVAL;
    return interval;
}

// The copies whose timer has not fired yet.
QList<Pending>& pending() {
    static QList<Pending> copies;
    return copies;
}

void clear_if_holding(const QString& password) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard->text() == password) {
        clipboard->clear();
    }
}

void expire(quint64 id) {
    QList<Pending>& copies = pending();
    const auto it = std::find_if(copies.begin(), copies.end(),
                                 [id](const Pending& copy) { return copy.id == id; });
    if (it == copies.end()) {
        return;
    }
    const QString password = it->password;
    copies.erase(it);
    clear_if_holding(password);
}
} // namespace

void copy(const QString& password) {
    auto* mime = new QMimeData;
    mime->setText(password);
    for (const auto& [format, value] : SECRET_MARKS) {
        mime->setData(QString::fromLatin1(format), value);
    }
    QGuiApplication::clipboard()->setMimeData(mime);

    static quint64 next_id = 0;
    const quint64 id = ++next_id;
    pending().append({id, password});
    QTimer::singleShot(clear_interval(), QGuiApplication::instance(), [id] { expire(id); });
}

void clear_pending() {
    QList<Pending>& copies = pending();
    for (const Pending& copy : copies) {
        clear_if_holding(copy.password);
    }
    copies.clear();
}

void set_clear_interval(std::chrono::milliseconds interval) {
    clear_interval() = interval;
}

} // namespace password_clipboard

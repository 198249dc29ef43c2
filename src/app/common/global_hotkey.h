// The key combination that brings the window to the front from any program (Ctrl+Alt+W unless
// another is stored), held from the system while the object lives, where the system gives such
// combinations to programs at all.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QKeySequence>
#include <QObject>
#include <optional>

class GlobalHotkey : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT

public:
    explicit GlobalHotkey(QObject* parent = nullptr);
    ~GlobalHotkey() override;

    // Whether this system lets the program hold a combination for the whole desktop.
    static bool available();
    // The combination stored in the settings, Ctrl+Alt+W when none is; empty when switched off.
    static QKeySequence stored();
    // The combination held now; empty while none is.
    QKeySequence held() const;

    // Takes the stored combination; the German message when it cannot be taken.
    std::optional<QString> take_stored();
    // Takes the combination in place of the one held and stores it; an empty one only gives the
    // held one back. When it cannot be taken: the message, and the one held before stays.
    std::optional<QString> change(const QKeySequence& keys);

signals:
    void pressed();

protected:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

private:
    std::optional<QString> _take(const QKeySequence& keys);
    void _give_back();

    QKeySequence held_;
};

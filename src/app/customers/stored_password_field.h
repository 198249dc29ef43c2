// The password row of a dialog over a stored, sealed password: "anzeigen" shows the field's
// text, on an empty field the stored password first; "Passwort entfernen", offered only when
// one is stored, has the save keep none. What the save takes is sealed here.
#pragma once

#include <QObject>
#include <functional>
#include <string>

class QFormLayout;
class QLineEdit;
class QPushButton;
class QWidget;

class StoredPasswordField : public QObject {
public:
    // Adds the field and its buttons to the form. `stored`: the sealed password kept now, empty
    // for none; `open_stored` opens it (throws platform::OsError when this PC cannot).
    StoredPasswordField(QWidget* dialog, QFormLayout* form, std::string stored,
                        std::function<std::string()> open_stored);

    // The sealed value to save: the stored one for an empty field or the stored one shown
    // unedited, none once removed, else the typed text sealed (vault::encrypt with
    // `others_stored`; throws platform::OsError when it cannot be sealed).
    std::string sealed(bool others_stored) const;
    bool removed() const { return removed_; }
    // Enables or disables the field with its buttons.
    void set_enabled(bool enabled);

    QLineEdit* edit = nullptr;
    QPushButton* show = nullptr;
    // Only when a password is stored.
    QPushButton* remove = nullptr;

private:
    void _toggle_shown(bool shown);
    void _remove();

    QWidget* dialog_ = nullptr;
    std::string stored_;
    std::function<std::string()> open_stored_;
    bool removed_ = false;
    // The field holds the stored password as opened, unedited.
    bool shows_stored_ = false;
};

// The dialog for a customer's own fields.
#pragma once

#include "core/billing.h"
#include "core/db/customers.h"

#include <QDialog>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;

class CustomerDialog : public QDialog {
    Q_OBJECT

public:
    // Edits the given customer, or makes a new one; the known tags feed the tag completer.
    explicit CustomerDialog(QWidget* parent,
                            const std::optional<db::Customer>& record = std::nullopt,
                            const std::vector<std::string>& known_tags = {});

    // The fields as save_customer takes them, trimmed, the tags normalised.
    db::CustomerData values() const;
    // The customer's own hourly rate; nothing when the field is empty (the default applies).
    std::optional<billing::Cents> hourly_rate() const;
    // The billing address, trimmed; the country in capitals.
    db::CustomerAddress address() const;

    QLineEdit* name = nullptr;
    QLineEdit* company = nullptr;
    QLineEdit* phone = nullptr;
    QLineEdit* email = nullptr;
    QLineEdit* tags = nullptr;
    QLineEdit* rate = nullptr;
    QCheckBox* favorite = nullptr;
    QPlainTextEdit* notes = nullptr;
    QLineEdit* street = nullptr;
    QLineEdit* postal_code = nullptr;
    QLineEdit* town = nullptr;
    QLineEdit* country = nullptr;

protected:
    // Ctrl+Tab in the notes moves the focus on too, as Tab does.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _accept();
};

// The tags of a comma-separated text, trimmed, without empty pieces, in the order typed.
QStringList split_tags(const QString& text);

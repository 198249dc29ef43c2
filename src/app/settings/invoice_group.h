// The settings of invoices: who issues them ("Rechnungssteller"), the payment term, the closing
// text, where the address stands, the VAT rate, the rounding to 5 Rappen and the number pattern.
#pragma once

#include "core/invoice_sender.h"

#include <QGroupBox>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;

class InvoiceGroup : public QGroupBox {
    Q_OBJECT

public:
    explicit InvoiceGroup(QWidget* parent = nullptr);

    QLineEdit* firm = nullptr;
    QLineEdit* name = nullptr;
    QLineEdit* street = nullptr;
    QLineEdit* postal_code = nullptr;
    QLineEdit* town = nullptr;
    QLineEdit* country = nullptr;
    QLineEdit* email = nullptr;
    QLineEdit* phone = nullptr;
    QLineEdit* vat_number = nullptr;
    QLineEdit* iban = nullptr;
    QLineEdit* logo = nullptr;
    QSpinBox* payment_days = nullptr;
    QPlainTextEdit* closing_text = nullptr;
    QComboBox* address_window = nullptr;
    QCheckBox* charge_vat = nullptr;
    QLineEdit* vat_rate = nullptr;
    QCheckBox* swiss_rounding = nullptr;
    QLineEdit* number_pattern = nullptr;

protected:
    // The closing text is saved when it loses the focus.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The sender as the fields show it, trimmed.
    billing::Sender _typed_sender() const;
    // Stores the sender; an IBAN that is none is refused with a box and the stored one shown.
    void _save_sender();
    void _choose_logo();
    void _save_vat();
    void _save_pattern();
    // Stores one setting, with a box when that fails.
    void _store(std::string_view key, const nlohmann::ordered_json& value);
};

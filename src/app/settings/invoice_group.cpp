#include "app/settings/invoice_group.h"

#include "app/common/accessible_names.h"
#include "app/common/prompts.h"
#include "app/common/qt_text.h"
#include "app/common/reported_action.h"
#include "core/invoice_number.h"
#include "core/invoice_settings.h"
#include "core/payment/iban.h"
#include "core/settings.h"
#include "core/vat_rate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {
constexpr int CLOSING_TEXT_HEIGHT = 70;
// The Swiss rate, proposed when VAT is switched on.
constexpr int PROPOSED_VAT_RATE = 810;

const QString SAVE_FAILED = QStringLiteral("Die Einstellung konnte nicht gespeichert werden");

QString trimmed(const QLineEdit* edit) {
    return edit->text().trimmed();
}
} // namespace

InvoiceGroup::InvoiceGroup(QWidget* parent)
    : QGroupBox(QStringLiteral("Rechnungssteller"), parent) {
    const billing::Sender sender = billing::load_sender(settings::store());
    const billing::InvoiceSettings invoicing = billing::load_invoice_settings(settings::store());
    auto* form = new QFormLayout(this);

    const auto text_row = [&](const QString& label, const std::string& value) {
        auto* edit = new QLineEdit(to_qstring(value));
        edit->setAccessibleName(label);
        connect(edit, &QLineEdit::editingFinished, this, &InvoiceGroup::_save_sender);
        form->addRow(label, edit);
        return edit;
    };
    firm = text_row(QStringLiteral("Firma"), sender.firm);
    name = text_row(QStringLiteral("Name"), sender.name);
    street = text_row(QStringLiteral("Strasse"), sender.street);
    postal_code = text_row(QStringLiteral("PLZ"), sender.postal_code);
    town = text_row(QStringLiteral("Ort"), sender.town);
    country = text_row(QStringLiteral("Land"), sender.country);
    country->setPlaceholderText(QStringLiteral("z. B. CH"));
    email = text_row(QStringLiteral("E-Mail"), sender.email);
    phone = text_row(QStringLiteral("Telefon"), sender.phone);
    vat_number = text_row(QStringLiteral("UID/MWST-Nr."), sender.vat_number);
    vat_number->setPlaceholderText(QStringLiteral("z. B. CHE-123.456.789 MWST"));
    iban = text_row(QStringLiteral("IBAN oder QR-IBAN"), sender.iban);
    iban->setPlaceholderText(QStringLiteral("leer = kein QR-Zahlteil"));

    logo = new QLineEdit(to_qstring(sender.logo_file));
    logo->setAccessibleName(QStringLiteral("Logo"));
    logo->setPlaceholderText(QStringLiteral("optional: PNG- oder JPG-Datei"));
    connect(logo, &QLineEdit::editingFinished, this, &InvoiceGroup::_save_sender);
    auto* browse = new QPushButton(QStringLiteral("Wählen …"));
    browse->setAccessibleName(QStringLiteral("Logo wählen"));
    connect(browse, &QPushButton::clicked, this, &InvoiceGroup::_choose_logo);
    auto* logo_row = new QHBoxLayout;
    logo_row->addWidget(logo, 1);
    logo_row->addWidget(browse);
    form->addRow(QStringLiteral("Logo"), logo_row);

    payment_days = new QSpinBox;
    payment_days->setAccessibleName(QStringLiteral("Zahlungsfrist in Tagen"));
    payment_days->setRange(0, billing::LARGEST_PAYMENT_DAYS);
    payment_days->setSuffix(QStringLiteral(" Tage"));
    payment_days->setValue(invoicing.payment_days);
    connect(payment_days, &QSpinBox::editingFinished, this,
            [this] { _store(billing::PAYMENT_DAYS, payment_days->value()); });
    form->addRow(QStringLiteral("Zahlungsfrist in Tagen"), payment_days);

    closing_text = new QPlainTextEdit(to_qstring(sender.closing_text));
    closing_text->setAccessibleName(QStringLiteral("Schlusstext"));
    closing_text->setPlaceholderText(QStringLiteral("z. B. Vielen Dank für deinen Auftrag."));
    closing_text->setTabChangesFocus(true);
    closing_text->setMaximumHeight(CLOSING_TEXT_HEIGHT);
    closing_text->installEventFilter(this);
    form->addRow(QStringLiteral("Schlusstext"), closing_text);

    address_window = new QComboBox;
    app::name_combo(address_window, QStringLiteral("Adressfenster"));
    address_window->addItem(QStringLiteral("links"),
                            static_cast<int>(billing::AddressWindow::left));
    address_window->addItem(QStringLiteral("rechts"),
                            static_cast<int>(billing::AddressWindow::right));
    address_window->setCurrentIndex(
        address_window->findData(static_cast<int>(sender.address_window)));
    connect(address_window, &QComboBox::activated, this, &InvoiceGroup::_save_sender);
    form->addRow(QStringLiteral("Adressfenster"), address_window);

    charge_vat = new QCheckBox(QStringLiteral("MWST verrechnen"));
    charge_vat->setChecked(invoicing.vat_rate.has_value());
    vat_rate = new QLineEdit(
        to_qstring(billing::format_vat_rate(invoicing.vat_rate.value_or(PROPOSED_VAT_RATE))));
    vat_rate->setAccessibleName(QStringLiteral("MWST-Satz in Prozent"));
    vat_rate->setEnabled(charge_vat->isChecked());
    connect(charge_vat, &QCheckBox::toggled, this, [this](bool on) {
        vat_rate->setEnabled(on);
        _save_vat();
    });
    connect(vat_rate, &QLineEdit::editingFinished, this, &InvoiceGroup::_save_vat);
    auto* vat_row = new QHBoxLayout;
    vat_row->addWidget(charge_vat);
    vat_row->addWidget(vat_rate, 1);
    vat_row->addWidget(new QLabel(QStringLiteral("%")));
    form->addRow(QStringLiteral("MWST-Satz"), vat_row);

    swiss_rounding = new QCheckBox(QStringLiteral("Total auf 0.05 runden"));
    swiss_rounding->setChecked(invoicing.swiss_rounding);
    connect(swiss_rounding, &QCheckBox::toggled, this,
            [this](bool on) { _store(billing::SWISS_ROUNDING, on); });
    form->addRow(QStringLiteral("Rundung auf 0.05"), swiss_rounding);

    number_pattern = new QLineEdit(to_qstring(invoicing.number_pattern));
    number_pattern->setAccessibleName(QStringLiteral("Nummernmuster"));
    number_pattern->setToolTip(QStringLiteral(
        "{JJJJ} ist das Jahr, {NNNN} die laufende Nummer mit mindestens so vielen Stellen."));
    connect(number_pattern, &QLineEdit::editingFinished, this, &InvoiceGroup::_save_pattern);
    form->addRow(QStringLiteral("Nummernmuster"), number_pattern);
}

bool InvoiceGroup::eventFilter(QObject* watched, QEvent* event) {
    if (watched == closing_text && event->type() == QEvent::FocusOut) {
        _save_sender();
    }
    return QGroupBox::eventFilter(watched, event);
}

billing::Sender InvoiceGroup::_typed_sender() const {
    billing::Sender sender;
    sender.firm = to_utf8(trimmed(firm));
    sender.name = to_utf8(trimmed(name));
    sender.street = to_utf8(trimmed(street));
    sender.postal_code = to_utf8(trimmed(postal_code));
    sender.town = to_utf8(trimmed(town));
    sender.country = to_utf8(trimmed(country).toUpper());
    sender.email = to_utf8(trimmed(email));
    sender.phone = to_utf8(trimmed(phone));
    sender.vat_number = to_utf8(trimmed(vat_number));
    sender.iban = to_utf8(trimmed(iban));
    sender.logo_file = to_utf8(trimmed(logo));
    sender.closing_text = to_utf8(closing_text->toPlainText().trimmed());
    sender.address_window =
        static_cast<billing::AddressWindow>(address_window->currentData().toInt());
    return sender;
}

void InvoiceGroup::_save_sender() {
    const billing::Sender typed = _typed_sender();
    if (typed == billing::load_sender(settings::store())) {
        return;
    }
    if (!typed.iban.empty()) {
        if (const std::string problem = payment::iban_problem(typed.iban); !problem.empty()) {
            iban->setText(to_qstring(billing::load_sender(settings::store()).iban));
            prompts::warning(this, QStringLiteral("IBAN"),
                             to_qstring(problem) +
                                 QStringLiteral("\n\nBitte die IBAN so eingeben, wie sie auf "
                                                "dem Kontoauszug steht, z. B. CH93 0076 2011 "
                                                "6238 5295 7, oder das Feld leeren."));
            return;
        }
    }
    app::run_reported(this, QStringLiteral("Einstellungen"), SAVE_FAILED,
                      [&] { billing::save_sender(settings::store(), typed); });
}

void InvoiceGroup::_choose_logo() {
    const QString path = prompts::open_file(this, QStringLiteral("Logo wählen"), trimmed(logo),
                                            QStringLiteral("Bilder (*.png *.jpg *.jpeg)"));
    if (path.isEmpty()) {
        return;
    }
    logo->setText(QDir::toNativeSeparators(path));
    _save_sender();
}

void InvoiceGroup::_save_vat() {
    const std::optional<int> stored = billing::load_invoice_settings(settings::store()).vat_rate;
    const std::optional<int> rate = billing::parse_vat_rate(to_utf8(trimmed(vat_rate)));
    if (!rate) {
        const QString typed = trimmed(vat_rate);
        vat_rate->setText(to_qstring(billing::format_vat_rate(stored.value_or(PROPOSED_VAT_RATE))));
        prompts::warning(this, QStringLiteral("MWST-Satz"),
                         QStringLiteral("Der MWST-Satz „%1“ ist keine Zahl zwischen 0 und 100 mit "
                                        "höchstens zwei Nachkommastellen, z. B. 8.1.")
                             .arg(typed));
        return;
    }
    vat_rate->setText(to_qstring(billing::format_vat_rate(*rate)));
    const std::optional<int> wanted = charge_vat->isChecked() ? rate : std::nullopt;
    if (wanted != stored) {
        _store(billing::VAT_RATE,
               wanted ? nlohmann::ordered_json(*wanted) : nlohmann::ordered_json());
    }
}

void InvoiceGroup::_save_pattern() {
    const QString typed = trimmed(number_pattern);
    if (const std::optional<std::string> problem =
            billing::number_pattern_problem(to_utf8(typed))) {
        number_pattern->setText(
            to_qstring(billing::load_invoice_settings(settings::store()).number_pattern));
        prompts::warning(this, QStringLiteral("Nummernmuster"), to_qstring(*problem));
        return;
    }
    number_pattern->setText(typed);
    _store(billing::NUMBER_PATTERN, to_utf8(typed));
}

void InvoiceGroup::_store(std::string_view key, const nlohmann::ordered_json& value) {
    app::run_reported(this, QStringLiteral("Einstellungen"), SAVE_FAILED,
                      [&] { settings::set(key, value); });
}

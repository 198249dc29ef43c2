#include "app/customers/customer_dialog.h"

#include "app/common/dialog_helpers.h"
#include "app/common/prompts.h"
#include "app/common/qt_text.h"

#include <QCheckBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {
constexpr int MIN_WIDTH = 460;
constexpr int NOTES_MIN_HEIGHT = 110;

QLineEdit* line_edit(const std::string& text) {
    return new QLineEdit(to_qstring(text));
}
} // namespace

QStringList split_tags(const QString& text) {
    QStringList tags;
    for (const QString& piece : text.split(',')) {
        if (const QString tag = piece.trimmed(); !tag.isEmpty()) {
            tags << tag;
        }
    }
    return tags;
}

CustomerDialog::CustomerDialog(QWidget* parent, const std::optional<db::Customer>& record,
                               const std::vector<std::string>& known_tags)
    : QDialog(parent) {
    setWindowTitle(record ? QStringLiteral("Kunde bearbeiten") : QStringLiteral("Neuer Kunde"));
    setMinimumWidth(MIN_WIDTH);
    const db::Customer customer = record.value_or(db::Customer{});

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    layout->addLayout(form);

    name = dialogs::form_row(form, QStringLiteral("Name *"), line_edit(customer.name));
    company = dialogs::form_row(form, QStringLiteral("Firma"), line_edit(customer.company));
    phone = dialogs::form_row(form, QStringLiteral("Telefon"), line_edit(customer.phone));
    email = dialogs::form_row(form, QStringLiteral("E-Mail"), line_edit(customer.email));
    tags = dialogs::form_row(form, QStringLiteral("Tags"),
                             line_edit(customer.tags.value_or(std::string())));
    tags->setPlaceholderText(QStringLiteral("z. B. Wartungsvertrag, Privat"));
    if (!known_tags.empty()) {
        QStringList words;
        for (const std::string& tag : known_tags) {
            words << to_qstring(tag);
        }
        auto* completer = new QCompleter(words, tags);
        completer->setCaseSensitivity(Qt::CaseInsensitive);
        tags->setCompleter(completer);
    }
    rate = dialogs::form_row(
        form, QStringLiteral("Stundensatz"),
        line_edit(customer.hourly_rate ? billing::format_cents(*customer.hourly_rate) : ""));
    rate->setPlaceholderText(QStringLiteral("leer = Standardsatz aus den Einstellungen"));
    favorite = dialogs::form_row(form, QString(),
                                 new QCheckBox(QStringLiteral("Als Favorit oben anzeigen")));
    favorite->setChecked(customer.favorite != 0);
    notes = dialogs::form_row(form, QStringLiteral("Notizen"),
                              new QPlainTextEdit(to_qstring(customer.notes)));
    notes->setPlaceholderText(QStringLiteral("Notizen, Besonderheiten, Ansprechpartner …"));
    notes->setMinimumHeight(NOTES_MIN_HEIGHT);
    // Tab leaves the notes like every other field, so it reaches "Speichern".
    notes->setTabChangesFocus(true);
    notes->installEventFilter(this);
    // The billing address comes last, so that the fields above keep their place in the Tab
    // order.
    street = dialogs::form_row(form, QStringLiteral("Strasse"), line_edit(customer.street));
    postal_code = dialogs::form_row(form, QStringLiteral("PLZ"), line_edit(customer.postal_code));
    town = dialogs::form_row(form, QStringLiteral("Ort"), line_edit(customer.town));
    country = dialogs::form_row(form, QStringLiteral("Land"), line_edit(customer.country));
    country->setPlaceholderText(QStringLiteral("z. B. CH"));

    QDialogButtonBox* buttons = dialogs::save_cancel_box();
    connect(buttons, &QDialogButtonBox::accepted, this, &CustomerDialog::_accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

bool CustomerDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == notes && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers().testFlag(Qt::ControlModifier) &&
            (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
            focusNextPrevChild(key->key() == Qt::Key_Tab &&
                               !key->modifiers().testFlag(Qt::ShiftModifier));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CustomerDialog::_accept() {
    if (name->text().trimmed().isEmpty()) {
        name->setFocus();
        name->setPlaceholderText(QStringLiteral("Bitte einen Namen eingeben"));
        return;
    }
    if (!rate->text().trimmed().isEmpty() && !hourly_rate()) {
        prompts::warning(
            this, QStringLiteral("Stundensatz"),
            QStringLiteral("Der Stundensatz „%1“ ist keine gültige Zahl zwischen 0 und "
                           "10000000. Bitte eine Zahl mit höchstens zwei Nachkommastellen "
                           "eingeben, z. B. 120 oder 120.50, oder das Feld leeren.")
                .arg(rate->text().trimmed()));
        rate->setFocus();
        return;
    }
    accept();
}

db::CustomerData CustomerDialog::values() const {
    db::CustomerData fields;
    fields.name = to_utf8(name->text().trimmed());
    fields.company = to_utf8(company->text().trimmed());
    fields.phone = to_utf8(phone->text().trimmed());
    fields.email = to_utf8(email->text().trimmed());
    fields.tags = to_utf8(split_tags(tags->text()).join(QStringLiteral(", ")));
    fields.notes = to_utf8(notes->toPlainText().trimmed());
    fields.favorite = favorite->isChecked() ? 1 : 0;
    return fields;
}

db::CustomerAddress CustomerDialog::address() const {
    return {to_utf8(street->text().trimmed()), to_utf8(postal_code->text().trimmed()),
            to_utf8(town->text().trimmed()), to_utf8(country->text().trimmed().toUpper())};
}

std::optional<billing::Cents> CustomerDialog::hourly_rate() const {
    return billing::parse_cents(to_utf8(rate->text().trimmed()));
}

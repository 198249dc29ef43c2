#include "app/customers/hour_block_form.h"

#include "app/common/dialog_helpers.h"
#include "app/common/prompts.h"
#include "app/common/qt_text.h"
#include "app/widgets/date_field.h"
#include "core/billing.h"
#include "core/hour_blocks.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
QDate day_of(const std::string& text) {
    return QDate::fromString(to_qstring(text), Qt::ISODate);
}

std::string day_text(const DateField* field) {
    return to_utf8(field->date().toString(Qt::ISODate));
}
} // namespace

HourBlockForm::HourBlockForm(QWidget* parent, const std::optional<db::HourBlock>& block)
    : QDialog(parent) {
    setWindowTitle(block ? QStringLiteral("Kontingent bearbeiten")
                         : QStringLiteral("Kontingent hinzufügen"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);

    hours = dialogs::form_row(form, QStringLiteral("Stunden"), new QLineEdit);
    hours->setPlaceholderText(QStringLiteral("z. B. 10, 7.5 oder 7:30"));
    const QDate today = QDate::currentDate();
    start = dialogs::form_row(form, QStringLiteral("Ab"),
                              new DateField(block ? day_of(block->start) : today));
    // No end unless one is set: the block covers every later day.
    has_end = new QCheckBox(QStringLiteral("Bis"));
    end = new DateField(block && block->end ? day_of(*block->end) : today);
    end->setEnabled(false);
    connect(has_end, &QCheckBox::toggled, end, &QWidget::setEnabled);
    form->addRow(has_end, end);
    price = dialogs::form_row(form, QStringLiteral("Preis"), new QLineEdit);
    price->setPlaceholderText(QStringLiteral("z. B. 1200.00"));
    if (block) {
        hours->setText(to_qstring(hour_blocks::hours_text(block->minutes)));
        has_end->setChecked(block->end.has_value());
        price->setText(to_qstring(billing::format_cents(block->price_cents)));
    }

    QDialogButtonBox* buttons = dialogs::save_cancel_box();
    connect(buttons, &QDialogButtonBox::accepted, this, &HourBlockForm::_accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

db::HourBlockData HourBlockForm::values() const {
    db::HourBlockData fields;
    fields.minutes = hour_blocks::parse_hours(to_utf8(hours->text().trimmed())).value_or(0);
    fields.start = day_text(start);
    if (has_end->isChecked()) {
        fields.end = day_text(end);
    }
    fields.price_cents = billing::parse_cents(to_utf8(price->text().trimmed())).value_or(-1);
    return fields;
}

void HourBlockForm::_refuse(QWidget* field, const QString& text) {
    prompts::warning(this, windowTitle(), text);
    field->setFocus();
}

void HourBlockForm::_accept() {
    if (!hour_blocks::parse_hours(to_utf8(hours->text().trimmed()))) {
        _refuse(hours, QStringLiteral("„%1“ sind keine Stunden. Gib sie als ganze Stunden (10), "
                                      "mit Dezimalen (7.5) oder als Stunden und Minuten (7:30) "
                                      "ein, höchstens %2 Stunden.")
                           .arg(hours->text().trimmed())
                           .arg(hour_blocks::LARGEST_HOURS));
        return;
    }
    if (!billing::parse_cents(to_utf8(price->text().trimmed()))) {
        _refuse(price, QStringLiteral("„%1“ ist kein Preis. Gib ihn als Zahl mit höchstens zwei "
                                      "Nachkommastellen ein, z. B. 1200 oder 1200.50.")
                           .arg(price->text().trimmed()));
        return;
    }
    if (const std::optional<std::string> problem = db::hour_block_problem(values())) {
        _refuse(end, to_qstring(*problem));
        return;
    }
    accept();
}

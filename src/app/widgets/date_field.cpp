#include "app/widgets/date_field.h"

#include "app/common/time_stamps.h"

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <algorithm>

namespace {
// A line edit's own room beside its text: a margin on each side and the cursor.
constexpr int LINE_EDIT_ROOM = 2 * 2 + 1;
} // namespace

DateField::DateField(QDate date) : QDateEdit(date) {
    setCalendarPopup(true);
    setDisplayFormat(app::date_format());
}

int DateField::_whole_date_width() const {
    const QFontMetrics metrics = lineEdit()->fontMetrics();
    QChar widest_digit = '0';
    for (char digit = '1'; digit <= '9'; ++digit) {
        if (metrics.horizontalAdvance(QChar(digit)) > metrics.horizontalAdvance(widest_digit)) {
            widest_digit = QChar(digit);
        }
    }
    QString widest = text();
    std::replace_if(
        widest.begin(), widest.end(), [](QChar c) { return c.isDigit(); }, widest_digit);
    // With the calendar pop-up the style lays the editor out as a combo box: what it keeps for
    // frame, padding and drop-down part is the width beside its edit field.
    QStyleOptionComboBox option;
    option.initFrom(this);
    option.editable = true;
    option.frame = hasFrame();
    option.rect = QRect(QPoint(0, 0), QDateEdit::sizeHint());
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    return option.rect.width() - field.width() + metrics.horizontalAdvance(widest) + LINE_EDIT_ROOM;
}

QSize DateField::sizeHint() const {
    QSize size = QDateEdit::sizeHint();
    size.setWidth(std::max(size.width(), _whole_date_width()));
    return size;
}

QSize DateField::minimumSizeHint() const {
    QSize size = QDateEdit::minimumSizeHint();
    size.setWidth(std::max(size.width(), _whole_date_width()));
    return size;
}

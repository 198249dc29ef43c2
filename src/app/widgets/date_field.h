// A date editor with a calendar pop-up that never gets narrower than its whole date: a layout
// short of room cuts other fields, not the year.
#pragma once

#include <QDateEdit>

class DateField : public QDateEdit {
    Q_OBJECT

public:
    explicit DateField(QDate date);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    // The width that shows the widest date of the display format beside the drop-down part.
    int _whole_date_width() const;
};

/*
 * Shows an error in a modal box, its text first closed with a period where needed.
 */
#include "platform/errorbox.h"

#include "platform/apptitle.h"

#include <QMessageBox>

QString withPeriod(const QString &message)
{
    if (message.isEmpty() || message.back() <= QLatin1Char('.'))
        return message;
    return message + QLatin1Char('.');
}

void showErrorBox(QWidget *parent, const QString &message)
{
    QMessageBox box(QMessageBox::Critical, ApplicationTitle, withPeriod(message), QMessageBox::Ok, parent);
    // Otherwise Qt guesses the format and may render tags in a message.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

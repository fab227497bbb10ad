#include "about.h"

#include "init.h"

#include <QMouseEvent>

dlg_about::dlg_about(QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    lbl_version->setText(myVERSION);
#if QT_CONFIG(accessibility)
    // Its accessible name stands in for its text; the number goes in the description.
    lbl_version->setAccessibleDescription(myVERSION);
#endif
}

void dlg_about::mousePressEvent(QMouseEvent *)
{
    // Labels do not take mouse presses, so a press over a picture or a text reaches
    // the box as well.
    close();
}

#include "about.h"

#include "brivane_rc.h"
#include "init.h"

#include <QMouseEvent>

dlg_about::dlg_about(QWidget *parent) : QDialog(parent)
{
    // The pictures must be registered before the form asks for them.
    registerResources();
    setupUi(this);
    lbl_version->setText(myVERSION);
}

void dlg_about::mousePressEvent(QMouseEvent *)
{
    // Labels do not take mouse presses, so a press over a picture or a text reaches
    // the box as well.
    close();
}

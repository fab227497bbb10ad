#pragma once

#include "ui_about.h"

#include <QDialog>

// The credits box; any mouse press inside it closes it.
class dlg_about : public QDialog, public Ui_Dialog
{
    Q_OBJECT

public:
    explicit dlg_about(QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

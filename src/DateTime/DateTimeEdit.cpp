#include "DateTime/DateTimeEdit.h"

DateTimeEdit::DateTimeEdit(QWidget *parent)
    : QComboBox(parent)
{
    initPage();
}

void DateTimeEdit::initPage()
{
}

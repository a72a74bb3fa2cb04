#ifndef ICONHELPER_H
#define ICONHELPER_H

#include <QFont>
#include <QObject>

class QLabel;
class QPushButton;

// Puts a glyph of the bundled icon font on a label or button.
class IconHelper : public QObject
{
    Q_OBJECT
public:
    // The parent is not used: the helper belongs to the application object.
    explicit IconHelper(QObject *parent = nullptr);

    void SetIcon(QLabel *lab, QChar c, int size = 10);
    void SetIcon(QPushButton *btn, QChar c, int size = 10);

private:
    QFont iconFont;
};

#endif // ICONHELPER_H

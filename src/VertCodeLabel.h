#pragma once

#include <QLabel>

// The captcha picture beside the login window's code field: four digits over
// random noise; a click draws a new code.
class VertCodeLabel : public QLabel
{
    Q_OBJECT
public:
    explicit VertCodeLabel(QWidget *parent = nullptr);

    QString getCaptcha() const;
    // A new code from 1010 to 9979, always four digits.
    static QString makeCaptcha();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_captcha;
};

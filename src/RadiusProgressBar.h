#pragma once

#include <QProgressBar>

// A progress bar drawn from two pictures, with the percentage below them.
class RadiusProgressBar : public QProgressBar
{
    Q_OBJECT
public:
    explicit RadiusProgressBar(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

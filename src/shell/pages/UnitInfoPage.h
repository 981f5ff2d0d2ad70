// The using-unit information page: name, description and picture of the organisation.
#pragma once

#include "shell/PageContext.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QTextEdit;

class TFrame7 : public QWidget {
    Q_OBJECT
public:
    TFrame7(const PageContext& context, QWidget* parent = nullptr);
    void fill();

    // The picture dialog of the label "使用单位图标：".
    void choosePicture();
    // "保存".
    void RzBitBtn1Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showPicture(const QString& file);

    PageContext m_context;
    QLineEdit* m_name;
    QTextEdit* m_description;
    QLabel* m_pictureLabel;
    QLabel* m_picture;
};

// The using-unit information page.
#include "UnitInfoPage.h"
#include "shell/AppConfig.h"
#include "shell/Dialogs.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Every picture format the platform reads, as one dialog filter.
QString pictureFilter()
{
    // Each format, such as "png", becomes "*.png". The patterns are joined with spaces into one
    // filter, followed by a second filter for all files.
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    return QStringLiteral("图片文件 (%1);;所有文件 (*)").arg(patterns.join(QLatin1Char(' ')));
}

} // namespace

TFrame7::TFrame7(const PageContext& context, QWidget* parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("TFrame7"));
    resize(620, 460);

    auto* group = new QGroupBox(QStringLiteral("使用单位信息设置"), this);
    group->setObjectName(QStringLiteral("RzGroupBox1"));
    auto* grid = new QGridLayout(group);
    // Column 1 stretches, so the edits and the picture take the spare width.
    grid->setColumnStretch(1, 1);

    grid->addWidget(new QLabel(QStringLiteral("使用单位名称:"), group), 0, 0);
    m_name = new QLineEdit(group);
    m_name->setObjectName(QStringLiteral("unitNameEdit"));
    grid->addWidget(m_name, 0, 1);

    auto* descriptionLabel = new QLabel(QStringLiteral("使用单位简介:"), group);
    descriptionLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(descriptionLabel, 1, 0);
    m_description = new QTextEdit(group);
    m_description->setObjectName(QStringLiteral("unitDescriptionEdit"));
    // Pasted rich text is taken as plain text, which matches the toPlainText() used when saving.
    m_description->setAcceptRichText(false);
    m_description->setMinimumHeight(140);
    grid->addWidget(m_description, 1, 1);

    m_pictureLabel = new QLabel(QStringLiteral("使用单位图标："), group);
    m_pictureLabel->setObjectName(QStringLiteral("unitPictureLabel"));
    m_pictureLabel->setCursor(Qt::PointingHandCursor);
    m_pictureLabel->setStyleSheet(QStringLiteral("color: #0000ff; text-decoration: underline;"));
    m_pictureLabel->setToolTip(QStringLiteral("单击选择单位图标"));
    m_pictureLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A QLabel has no click signal. This page's eventFilter catches the label's mouse release and
    // opens the picture chooser.
    m_pictureLabel->installEventFilter(this);
    grid->addWidget(m_pictureLabel, 2, 0);
    m_picture = new QLabel(group);
    m_picture->setObjectName(QStringLiteral("unitPicture"));
    m_picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_picture->setMinimumHeight(96);
    grid->addWidget(m_picture, 2, 1);

    auto* save = new QPushButton(QStringLiteral("保存"), group);
    save->setObjectName(QStringLiteral("RzBitBtn1"));
    save->setMinimumWidth(96);
    grid->addWidget(save, 3, 1, Qt::AlignRight);
    connect(save, &QPushButton::clicked, this, &TFrame7::RzBitBtn1Click);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
}

void TFrame7::fill()
{
    // m_context.config must be non-null here and in every other member that uses it.
    const AppConfig& config = *m_context.config;
    const QString ime = config.value(QStringLiteral("imemode"));
    // The input-method setting is attached to both edits as the dynamic property "imeName".
    m_name->setProperty("imeName", ime);
    m_description->setProperty("imeName", ime);
    m_name->setText(config.value(QStringLiteral("sydw")));
    m_description->setPlainText(config.value(QStringLiteral("sydwxx")));
    // The stored picture name is shown as the page opens; a missing or unreadable file leaves the
    // picture empty.
    showPicture(config.value(QStringLiteral("pic")));
}

void TFrame7::showPicture(const QString& file)
{
    // Cleared first, so a missing or unreadable file leaves no earlier picture on show.
    m_picture->clear();
    if (file.isEmpty())
        return;
    // A relative name is taken from the working directory, then from the program directory,
    // as the home page does.
    QFileInfo info(file);
    // A relative name missing from the working directory, such as "logo.png", is tried again as
    // programDir()/logo.png. Absolute names are not retried.
    if (info.isRelative() && !info.exists())
        info = QFileInfo(QDir(m_context.config->programDir()).filePath(file));
    if (!info.isFile())
        return;
    QImageReader reader(info.absoluteFilePath());
    // Orientation metadata in the file (such as EXIF) is applied, so rotated photos show upright.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull())
        return;
    // The image sizes itself to its picture, within the room the page has.
    const QSize room(420, 180);
    m_picture->setPixmap(QPixmap::fromImage(image.size().boundedTo(room) == image.size()
                                                ? image
                                                : image.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

bool TFrame7::eventFilter(QObject* watched, QEvent* event)
{
    // Only a left-button release on the label counts. Returning true keeps the event from the
    // label.
    if (watched == m_pictureLabel && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        choosePicture();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TFrame7::choosePicture()
{
    // A cancelled dialog gives an empty name and changes nothing.
    const QString file = Dialogs::instance().openFileName(QStringLiteral("打开图片"), pictureFilter());
    if (file.isEmpty())
        return;
    // Stored as an absolute path, so the picture is still found if the working directory changes
    // later.
    const QString path = QFileInfo(file).absoluteFilePath();
    // In memory until "保存"; the home page shows it meanwhile.
    m_context.config->setMemoryValue(QStringLiteral("pic"), path);
    showPicture(path);
}

void TFrame7::RzBitBtn1Click()
{
    AppConfig& config = *m_context.config;
    // The picture comes from the configuration, not from a widget: it is either the in-memory
    // value set by choosePicture or the stored value.
    const std::pair<const char*, QString> values[] = {
        {"sydw", m_name->text()},
        {"sydwxx", m_description->toPlainText()},
        {"pic", config.value(QStringLiteral("pic"))},
    };
    // The keys are written in this order, and writing stops at the first failure, so keys before
    // it may already be stored.
    for (const auto& [key, value] : values) {
        QString why;
        if (!config.setValue(QString::fromLatin1(key), value, &why)) {
            Dialogs::instance().warning(QStringLiteral("使用单位信息保存失败!\n") + why);
            return;
        }
    }
    Dialogs::instance().information(QStringLiteral("使用单位信息保存成功!"));
    // configChanged is optional. It is called only after all three values were stored.
    if (m_context.configChanged)
        m_context.configChanged();
}

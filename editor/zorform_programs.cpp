// The program list: the 128 program buttons, their colour markers and the program name.

#include "zorform.h"

#include <QColor>
#include <QDebug>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QScopedValueRollback>

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>

#include "displaytext.h"
#include "programs.h"
#include "zorformui.h"

namespace {

constexpr int ProgramNameBytes = int(sizeof(TProgram::name));

// The style of a marker whose program has not been shown yet.
const QString NewMarkerStyle = QStringLiteral("background-color:rgb(255,0,0);");

// A marker's place on its button.
const QRect MarkerGeometry(4, 4, 8, 15);
// The space kept free between a marker and the button's centred text.
constexpr int MarkerGap = 4;
// The narrowest the program list gets, as the form has it.
constexpr int ProgramListMinimumWidth = 150;

// Runs `handler` once the events in hand are through, each time the watched
// widget is shown or resized: by then the scroll area has laid out its
// contents and set the range of its scroll bars for the new size.
class ResizeWatcher : public QObject
{
public:
    ResizeWatcher(QWidget *watched, std::function<void()> handler)
        : QObject(watched)
        , m_handler(std::move(handler))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if ((event->type() == QEvent::Resize || event->type() == QEvent::Show) && !m_queued) {
            m_queued = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_queued = false;
                    m_handler();
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_handler;
    bool m_queued = false;
};

// The part of `widget` that its parents leave in sight, in its own
// coordinates; empty while it is not shown.
QRect visiblePart(const QWidget *widget)
{
    if (!widget->isVisible())
        return QRect();
    QRect part = widget->rect();
    QPoint origin;  // where `widget` lies in the coordinates of the parent reached
    for (const QWidget *w = widget; !w->isWindow() && w->parentWidget(); w = w->parentWidget()) {
        origin += w->pos();
        part &= w->parentWidget()->rect().translated(-origin);
    }
    return part;
}

// The name bytes of a program up to the first zero byte (all of them when
// there is none), decoded as UTF-8.
QString decodedName(const TProgram *program)
{
    return QString::fromUtf8(program->name, qsizetype(qstrnlen(program->name, sizeof(program->name))));
}

// The UTF-8 form of the first 16 characters of `text`, cut after the last
// whole character that fits into the name's 16 bytes.
QByteArray encodedName(const QString &text)
{
    QByteArray bytes;
    const QList<uint> characters = text.toUcs4();
    for (qsizetype i = 0; i < characters.size() && i < ProgramNameBytes; ++i) {
        const char32_t character = char32_t(characters[i]);
        const QByteArray one = QString::fromUcs4(&character, 1).toUtf8();
        if (bytes.size() + one.size() > ProgramNameBytes)
            break;
        bytes += one;
    }
    return bytes;
}

// The style sheet of a colour marker for a program's colour byte.
QString markerStyleSheet(uint8_t colorByte)
{
    // Only the colours the editor offers are taken as Qt colours; any other
    // byte (from a bank file or the module) shows as no colour at all.
    const QColor color = gColorNames.contains(colorByte) ? QColor(Qt::GlobalColor(colorByte))
                                                          : QColor(Qt::transparent);
    return QStringLiteral("background-color:rgba(%1,%2,%3,%4);")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

} // namespace

void ZorForm::updateProgramButtons()
{
    for (int i = 0; i < MAX_PROGRAMS; ++i) {
        QAbstractButton *button = programButtonGroup.button(i);
        if (!button)
            continue;
        // The name as written: an "&" in it is no shortcut.
        const QString text = literalText(programName(uint16_t(i)) + QStringLiteral(" [%1]").arg(i));
        if (button->text() != text) {
            button->setText(text);
            programListWidthStale = true;
        }
        if (i == gCurrentProgramIdx) {
            button->blockSignals(true);
            button->setChecked(true);
            button->blockSignals(false);
        }
    }
    // Widths are measured again only when a text changed: a program switch
    // relabels nothing. A name being typed keeps the list as wide as it is,
    // so that the pages beside it stay in place until the name is committed.
    if (programListWidthStale && !programNameInEdit)
        fitProgramListWidth();
}

void ZorForm::updateProgramLabels()
{
    for (uint16_t idx = 0; idx < MAX_PROGRAMS; ++idx)
        updateProgramLabel(idx);
}

void ZorForm::updateProgramLabel(uint16_t idx)
{
    if (idx >= MAX_PROGRAMS || idx >= programMarkerLabels.size())
        return;
    QLabel *marker = programMarkerLabels.at(idx);
    if (!marker)
        return;
    // A style sheet written again re-polishes the marker even when it is the
    // same: only a marker whose colour changed is touched.
    const QString sheet = markerStyleSheet(gPrograms.programs[idx].color);
    if (marker->styleSheet() != sheet)
        marker->setStyleSheet(sheet);
}

void ZorForm::updateProgramName()
{
    // The name field's handler sees this text as the shown name and leaves
    // the program's bytes as they are.
    ui->programLineEdit->setText(decodedName(gCurrentProgram));
}

void ZorForm::onProgramNameTextChanged(QString text)
{
    // Showing a program sets the field too, and what it shows may differ from
    // the stored bytes (a name that is not valid UTF-8, or one longer than
    // the field takes). Only a text other than the shown name is an edit.
    const QString shownName = decodedName(gCurrentProgram).left(ui->programLineEdit->maxLength());
    const bool edit = gCurrentProgramIdx < MAX_PROGRAMS && text != shownName;
    if (edit) {
        const QByteArray bytes = encodedName(text);
        std::memset(gCurrentProgram->name, 0, sizeof(gCurrentProgram->name));
        std::memcpy(gCurrentProgram->name, bytes.constData(), size_t(bytes.size()));
    }
    const QScopedValueRollback<bool> typing(programNameInEdit, edit);
    updateProgramButtons();
}

void ZorForm::onProgramNameEditingFinished()
{
    // The name is committed (Return, or the field left): the list takes the
    // width the new name needs.
    if (programListWidthStale)
        fitProgramListWidth();
}

void ZorForm::setupProgramButtons()
{
    programButtonGroup.setExclusive(true);

    QLayout *layout = ui->programsScrollAreaWidgetContents->layout();
    for (int i = 0; i < MAX_PROGRAMS; ++i) {
        auto *button = new QPushButton(QStringLiteral("Program %1").arg(i));
        button->setCheckable(true);
        // As wide as the list: the list's width is fitted to the names, so a
        // name being typed widens neither the list nor the other buttons.
        button->setSizePolicy(QSizePolicy::Ignored, button->sizePolicy().verticalPolicy());
        if (i == 0)
            button->setChecked(true);
        programButtonGroup.addButton(button, i);
        layout->addWidget(button);
    }
    connect(&programButtonGroup, &QButtonGroup::idClicked, this, &ZorForm::onProgramButtonClicked);

    createProgramMarkerLabels();
    fitProgramListWidth();
    // The current program comes into sight when the list is first shown and
    // stays in sight through the window's resizes, until the user scrolls
    // the list: from then on the list stays where the user put it, until the
    // next request (a click, a program change from the module, a load).
    new ResizeWatcher(ui->programsScrollArea->viewport(), [this] {
        if (programListFollowsCurrent)
            scrollToCurrentProgram();
    });
    // Every scroll of the user's (wheel, scroll bar, keys) is an action of
    // the scroll bar; the list's own scrolls set its value.
    connect(ui->programsScrollArea->verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this] { programListFollowsCurrent = false; });

    voiceButtonGroup.addButton(ui->voice1Button, 0);
    voiceButtonGroup.addButton(ui->voice2Button, 1);
    voiceButtonGroup.addButton(ui->voice3Button, 2);
    connect(&voiceButtonGroup, &QButtonGroup::idClicked, this, &ZorForm::onVoiceButtonClicked);

    connect(ui->editRotaryPushButton, &QAbstractButton::clicked, this, &ZorForm::showRotaryPage);
    connect(ui->editEfxPushButton, &QAbstractButton::clicked, this, &ZorForm::showEffectsPage);
    connect(ui->reverbChorusEditButton, &QAbstractButton::clicked, this, &ZorForm::showChorusReverbPage);
    connect(ui->eqEditButton, &QAbstractButton::clicked, this, &ZorForm::openEqDialog);
    connect(ui->eqResetButton, &QAbstractButton::clicked, this, &ZorForm::resetEq);
    connect(ui->getDirectoryButton, &QAbstractButton::clicked, this, &ZorForm::reloadSoundbankDir);
    connect(ui->eraseDirectoryButton, &QAbstractButton::clicked, this, &ZorForm::removeAllSoundbanks);
    connect(ui->addSoundbankButton, &QAbstractButton::clicked, this, &ZorForm::addSoundbank);
    connect(ui->removeSoundbankButton, &QAbstractButton::clicked, this, &ZorForm::removeSelectedSoundbank);
    connect(ui->testButton, &QAbstractButton::clicked, this, &ZorForm::test);
    connect(ui->identifyButton, &QAbstractButton::clicked, this, &ZorForm::identify);
    connect(ui->appResetButton, &QAbstractButton::clicked, this, &ZorForm::systemReset);
    connect(ui->samResetButton, &QAbstractButton::clicked, this, &ZorForm::samReset);
    connect(ui->samFlashGoPushButton, &QAbstractButton::clicked, this, &ZorForm::testFlashReadWrite);
    connect(ui->sendSamDataPushButton, &QAbstractButton::clicked, this, &ZorForm::sendSamData);
}

void ZorForm::fitProgramListWidth()
{
    // A button's text is centred on it: as wide as its own size hint asks,
    // and with room for the marker on either side of the text.
    const int clearance = MarkerGeometry.x() + MarkerGeometry.width() + MarkerGap;
    int buttonWidth = 0;
    for (QAbstractButton *button : programButtonGroup.buttons()) {
        // Measured as drawn: "&&" shows as one "&".
        const int text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text()).width();
        buttonWidth = std::max({buttonWidth, button->sizeHint().width(), text + 2 * clearance});
    }
    // The area keeps the buttons' width inside its frame and beside its
    // vertical scroll bar, which is always on.
    QScrollArea *area = ui->programsScrollArea;
    const int width = buttonWidth + 2 * area->frameWidth() + area->verticalScrollBar()->sizeHint().width();
    area->setMinimumWidth(std::max(ProgramListMinimumWidth, width));
    programListWidthStale = false;
}

void ZorForm::showCurrentProgramInList()
{
    programListFollowsCurrent = true;
    scrollToCurrentProgram();
}

void ZorForm::scrollToCurrentProgram()
{
    QAbstractButton *button = programButtonGroup.button(gCurrentProgramIdx);
    if (!button)
        return;
    // The list may stand partly outside the window's own scroll area: the
    // button goes where the list is in sight. A list not shown is scrolled
    // when it is (the watcher of its viewport).
    QScrollArea *area = ui->programsScrollArea;
    const QRect seen = visiblePart(area->viewport());
    if (seen.isEmpty())
        return;
    const QRect place(button->mapTo(area->viewport(), QPoint(0, 0)), button->size());
    int shift = 0;
    if (place.top() < seen.top())
        shift = place.top() - seen.top();
    else if (place.bottom() > seen.bottom())
        shift = std::min(place.bottom() - seen.bottom(), place.top() - seen.top());
    if (shift != 0)
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->value() + shift);
}

void ZorForm::createProgramMarkerLabels()
{
    programMarkerLabels.clear();
    for (int i = 0; i < MAX_PROGRAMS; ++i) {
        auto *marker = new QLabel(programButtonGroup.button(i));
        marker->setGeometry(MarkerGeometry);
        marker->setStyleSheet(NewMarkerStyle);
        programMarkerLabels.append(marker);
    }
}

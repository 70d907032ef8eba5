// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "hash/PageHash.h"

#include "base/AppSettings.h"
#include "hash/HashText.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "res/Templates.h"
#include "res/ids/HashIds.h"

#include <QClipboard>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>

#include <iterator>
#include <limits>

using namespace HashIds;

namespace {

const AnchorEntry kAnchors[] = {
    {IDC_GROUP, ANCHOR_SIZE_X, 100, 100},    {IDC_INPUT, ANCHOR_SIZE_X, 100, 100},
    {IDC_RESULT, ANCHOR_SIZE_X, 100, 100},   {IDC_BROWSE, ANCHOR_MOVE_X, 100, 100},
    {IDC_PROGRESS, ANCHOR_SIZE_X, 100, 100}, {IDC_START, ANCHOR_MOVE_X, 100, 100},
    {IDC_COMPARE, ANCHOR_SIZE_X, 100, 100},  {IDC_COMPARE_MARK, ANCHOR_MOVE_X, 100, 100},
    {IDC_DIGEST, ANCHOR_SIZE_X, 100, 100},   {IDC_COPY, ANCHOR_MOVE_X, 100, 100},
};

// The path of the first local file in a drag, or empty.
QString DraggedFile(const QMimeData* mime)
{
    if (!mime || !mime->hasUrls())
        return {};
    for (const QUrl& url : mime->urls()) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        if (!QFileInfo(path).isDir())
            return path;
    }
    return {};
}

} // namespace

const char* const CPageHash::kMatchText = "\u2714 Match";
const char* const CPageHash::kMismatchText = "\u2718 Mismatch";

CPageHash::CPageHash(const kx::AppContext& context, QWidget* parent) : CPageBase(context, IDD_HASH, parent)
{
    anchors.assign(std::begin(kAnchors), std::end(kAnchors));
    helpTopic = kHelpTopic;
    timer1.setInterval(100);
    connect(&timer1, &QTimer::timeout, this, [this] { OnTimer(); });
    setAcceptDrops(true);
}

CPageHash::~CPageHash()
{
    timer1.stop();
}

void CPageHash::OnInitDialog()
{
    const AppSettingsRecord& s = Settings();
    arithIndex = s.hash_arith;
    inputType = s.hash_intype;

    // The first use of the engine: korvex opens libTqArith.so here.
    std::string why;
    engine = kx::Need(Context().hashEngine, "hash engine loader")(why);
    engineError = engine ? QString() : QString::fromStdString(why);

    auto* arith = Item<QComboBox>(IDC_ARITH);
    if (engine) {
        for (const HASH_TABLE* row = engine->NameTable(); row->name; ++row)
            arith->addItem(QString::fromUtf8(row->name));
    }
    auto* type = Item<QComboBox>(IDC_TYPE);
    type->addItem(QStringLiteral("File"));
    type->addItem(QStringLiteral("Text string"));
    // A long text is hashed whole, not cut at the line edit's default limit.
    Item<QLineEdit>(IDC_INPUT)->setMaxLength(std::numeric_limits<int>::max());

    AddDigestBox();

    UpdateData(false);

    // activated: the user's choice only, not the selections made here.
    connect(arith, &QComboBox::activated, this, [this] { OnArithChanged(); });
    connect(type, &QComboBox::activated, this, [this] { OnTypeChanged(); });
    connect(Item<QPushButton>(IDC_BROWSE), &QPushButton::clicked, this, [this] { OnBrowseFile(); });
    connect(Item<QPushButton>(IDC_START), &QPushButton::clicked, this, [this] {
        if (busy == 1)
            OnStop();
        else
            OnStart();
    });
    connect(Item<QLineEdit>(IDC_INPUT), &QLineEdit::textChanged, this, [this] { OnInputChanged(); });
    connect(Item<QLineEdit>(IDC_COMPARE), &QLineEdit::textChanged, this, [this] { ShowCompare(); });
    // A file dropped on an edit box fills the path too, instead of
    // inserting its address as text.
    for (int id : {IDC_INPUT, IDC_COMPARE})
        GetDlgItem(id)->installEventFilter(this);
    // The progress line is fitted again when the page widens or narrows.
    GetDlgItem(IDC_PROGRESS)->installEventFilter(this);

    OnArithChanged();
    OnTypeChanged();
    if (!engine)
        ShowProgress(engineError);
}

// A 128-digit digest does not fit the one-line box: the box under the
// progress line shows it whole, wrapped, with a button to copy it.
void CPageHash::AddDigestBox()
{
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    auto* result = Item<QLineEdit>(IDC_RESULT);
    result->setFont(fixed);
    const kx::DialogUnits du = kx::DialogUnits::ForFont(font());
    auto* digest = new QPlainTextEdit(this);
    digest->setObjectName(kx::ControlName(IDC_DIGEST));
    digest->setReadOnly(true);
    digest->setAccessibleName(QStringLiteral("Digest"));
    digest->setFont(fixed);
    digest->setWordWrapMode(QTextOption::WrapAnywhere);
    digest->setGeometry(du.X(4), du.Y(112), du.X(314), du.Y(36));
    controls.Add(IDC_DIGEST, digest);
    auto* copy = new QPushButton(QStringLiteral("Copy"), this);
    copy->setObjectName(kx::ControlName(IDC_COPY));
    copy->setGeometry(du.X(322), du.Y(112), du.X(50), du.Y(14));
    copy->setEnabled(false);
    controls.Add(IDC_COPY, copy);
    connect(result, &QLineEdit::textChanged, this, [digest, copy](const QString& text) {
        digest->setPlainText(text);
        copy->setEnabled(!text.isEmpty());
    });
    connect(copy, &QPushButton::clicked, this, [result] { QGuiApplication::clipboard()->setText(result->text()); });
}

void CPageHash::UpdateData(bool save)
{
    auto* input = Item<QLineEdit>(IDC_INPUT);
    auto* result = Item<QLineEdit>(IDC_RESULT);
    auto* arith = Item<QComboBox>(IDC_ARITH);
    auto* type = Item<QComboBox>(IDC_TYPE);
    if (save) {
        inputText = input->text();
        resultText = result->text();
        arithIndex = arith->currentIndex();
        inputType = type->currentIndex();
    } else {
        // Setting the same text again would count as a change of input.
        if (input->text() != inputText)
            input->setText(inputText);
        result->setText(resultText);
        // An index out of range leaves the list without a selection.
        arith->setCurrentIndex(arithIndex >= 0 && arithIndex < arith->count() ? arithIndex : -1);
        type->setCurrentIndex(inputType >= 0 && inputType < type->count() ? inputType : -1);
    }
}

const HASH_TABLE* CPageHash::GetSelectedArith() const
{
    if (!engine)
        return nullptr;
    auto* arith = Item<QComboBox>(IDC_ARITH);
    const QByteArray name = arith->currentIndex() >= 0 ? arith->currentText().toUtf8() : QByteArray();
    return engine->GetNameTable(name.constData());
}

const HASH_TABLE* CPageHash::GetDigestArith() const
{
    if (!engine)
        return nullptr;
    if (busy == 1 && !runArith.empty())
        return engine->GetNameTable(runArith.c_str());
    if (!shownArith.empty())
        return engine->GetNameTable(shownArith.c_str());
    return GetSelectedArith();
}

const char* CPageHash::Article(const QString& name)
{
    // Names read letter by letter take the article of their first
    // letter's sound (an em-dee-five); the others are words (a tiger).
    const QString lower = name.toLower();
    QString letters;
    for (QChar c : lower) {
        if (!c.isLetter())
            break;
        letters += c;
    }
    static const char* const spelled[] = {"sha", "md", "rmd", "crc"};
    for (const char* s : spelled)
        if (letters == QLatin1String(s))
            return QStringLiteral("aefhilmnorsx").contains(letters[0]) ? "an" : "a";
    return !lower.isEmpty() && QStringLiteral("aeio").contains(lower[0]) ? "an" : "a";
}

void CPageHash::ShowCaptions()
{
    const HASH_TABLE* computed =
        busy == 1 && engine && !runArith.empty() ? engine->GetNameTable(runArith.c_str()) : GetSelectedArith();
    if (computed)
        Item<QGroupBox>(IDC_GROUP)->setTitle(QStringLiteral("Calcualte %1").arg(QString::fromUtf8(computed->name)));
    if (const HASH_TABLE* shown = GetDigestArith())
        Item<QLabel>(IDC_RESULT_LABEL)->setText(QStringLiteral("%1:").arg(QString::fromUtf8(shown->name)));
}

void CPageHash::OnArithChanged()
{
    UpdateData(true);
    // Without an engine the list is empty: the stored choice is kept for
    // a start that has one.
    if (engine)
        Settings().hash_arith = arithIndex;
    // A run under way goes on with the algorithm it started with and shows
    // that digest, under that name; the next Start takes the new choice.
    if (busy != 1)
        OnInputChanged();
    ShowCaptions();
    ShowCompare();
}

void CPageHash::OnTypeChanged()
{
    UpdateData(true);
    Settings().hash_intype = inputType;
    OnInputChanged();
    if (inputType == 0) {
        GetDlgItem(IDC_BROWSE)->show();
        Item<QLabel>(IDC_INPUT_LABEL)->setText(QStringLiteral("FileName:"));
    } else if (inputType == 1) {
        GetDlgItem(IDC_BROWSE)->hide();
        Item<QLabel>(IDC_INPUT_LABEL)->setText(QStringLiteral("Text:"));
    }
}

void CPageHash::OnBrowseFile()
{
    kx::OpenFileRequest request;
    request.initialName = "(all files)";
    request.filter = "All Files (*.*)|*.*||";
    std::vector<std::string> chosen;
    if (!FileDialog().GetOpenFileNames(this, request, chosen) || chosen.empty())
        return;
    UpdateData(true); // keep what the other controls hold
    inputText = QString::fromStdString(chosen.front());
    UpdateData(false);
}

void CPageHash::OnStart()
{
    if (busy == 1)
        return;
    if (!engine) {
        ShowProgress(engineError);
        return;
    }
    UpdateData(true);
    // A path pasted as users copy it (in quotes, as a file:// address, with
    // spaces around), unless the text names a file as it stands.
    if (inputType == 0 && !inputText.isEmpty() && !QFileInfo::exists(inputText)) {
        const QString clean = QString::fromStdString(hashtext::CleanPastedPath(inputText.toStdString()));
        if (clean != inputText) {
            inputText = clean;
            UpdateData(false);
        }
    }
    ARITH_PARAM* p = engine->GetParam();
    if (!p)
        return;
    engine->InitParam(p);
    p->type = inputType;
    const HASH_TABLE* r = GetSelectedArith();
    if (!r)
        return;
    p->arithId = r->id;
    if (inputType == 0) {
        if (inputText.isEmpty()) {
            MessageBox(this, "Select file first", "Info", kx::MB_ICONINFORMATION);
            return;
        }
        runPath = inputText.toStdString();
        p->fileName = runPath.c_str();
    } else {
        runText = inputText.toStdString();
        p->text = runText.data();
        p->textLength = static_cast<std::int32_t>(runText.size());
    }
    resultText.clear();
    shownArith.clear();
    UpdateData(false);
    runGeneration = generation;
    runArith = r->name;
    engine->StartArithThread();
    timer1.start(100);
    busy = 1;
    Item<QPushButton>(IDC_START)->setText(QStringLiteral("Stop"));
    ShowCaptions();
    ShowCompare();
}

void CPageHash::OnStop()
{
    if (busy != 1 || !engine)
        return;
    engine->StopArith(tqarith::IHashEngine::kStopWaitMs);
    OnTimer(); // the run has ended: show the page idle at once
}

void CPageHash::OnInputChanged()
{
    ++generation;
    resultText.clear();
    shownArith.clear();
    if (auto* result = Item<QLineEdit>(IDC_RESULT))
        result->clear();
    ShowCaptions();
    ShowCompare();
}

void CPageHash::OnTimer()
{
    if (!engine)
        return;
    if (engine->State() == tqarith::IHashEngine::StateEnded) {
        timer1.stop();
        UpdateData(true); // the lists may have changed during the run
        // The digest of an input that is no longer in the box is not shown;
        // one of an algorithm chosen meanwhile is, under its own name.
        const bool valid = engine->ResultValid();
        if (valid && runGeneration == generation) {
            resultText = QString::fromUtf8(engine->Result().c_str());
            shownArith = runArith;
        }
        runArith.clear();
        UpdateData(false);
        // A failed run keeps its reason in the progress line.
        if (valid)
            engine->ClearProgress();
        Item<QPushButton>(IDC_START)->setText(QStringLiteral("Start"));
        busy = 0;
        ShowCaptions();
        ShowCompare();
    }
    ShowProgress(QString::fromStdString(engine->GetProgress()));
}

void CPageHash::ShowProgress(const QString& text)
{
    progressText = text;
    FitProgress();
}

void CPageHash::FitProgress()
{
    auto* line = Item<QLabel>(IDC_PROGRESS);
    if (!line)
        return;
    const QFontMetrics fm(line->font());
    const int room = line->contentsRect().width();
    QString shown = progressText;
    if (fm.horizontalAdvance(shown) > room) {
        // "Cannot read <path>: <reason>": the path gives way.
        const QString path = QString::fromStdString(runPath);
        const int at = path.isEmpty() ? -1 : shown.indexOf(path);
        if (at >= 0) {
            const QString head = shown.left(at);
            const QString tail = shown.mid(at + path.size());
            const int left = room - fm.horizontalAdvance(head) - fm.horizontalAdvance(tail);
            if (left > fm.horizontalAdvance(QStringLiteral("/\u2026/")))
                shown = head + fm.elidedText(path, Qt::ElideMiddle, left) + tail;
        }
        if (fm.horizontalAdvance(shown) > room)
            shown = fm.elidedText(shown, Qt::ElideMiddle, room);
    }
    if (line->text() != shown)
        line->setText(shown);
}

CPageHash::CompareResult CPageHash::CompareDigests(const QString& expected, const QString& digest, const char* algo,
                                                   const QString& hashedFile)
{
    if (!algo)
        return CompareResult::None;
    const hashtext::FoundDigest f = hashtext::FindDigest(expected.toStdString(), algo, hashedFile.toStdString());
    switch (f.kind) {
    case hashtext::FoundDigest::Empty: return CompareResult::None;
    case hashtext::FoundDigest::NotADigest: return CompareResult::NotADigest;
    case hashtext::FoundDigest::Several: return f.fileNamed ? CompareResult::SeveralForFile : CompareResult::Several;
    case hashtext::FoundDigest::Digest: break;
    }
    const QString shown = digest.trimmed();
    if (shown.isEmpty())
        return CompareResult::None;
    return QString::fromStdString(f.digest).compare(shown, Qt::CaseInsensitive) == 0 ? CompareResult::Match
                                                                                     : CompareResult::Mismatch;
}

CPageHash::CompareResult CPageHash::ShowCompare()
{
    auto* mark = Item<QLabel>(IDC_COMPARE_MARK);
    auto* compare = Item<QLineEdit>(IDC_COMPARE);
    if (!mark || !compare)
        return CompareResult::None; // before the controls are built
    // The digest on show may be of an algorithm chosen before the last run
    // ended: it is compared as what it is.
    const HASH_TABLE* algo = GetDigestArith();
    // The file whose digest is shown: a change of input clears the digest.
    const QString file = inputType == 0 ? Item<QLineEdit>(IDC_INPUT)->text() : QString();
    const CompareResult r =
        CompareDigests(compare->text(), Item<QLineEdit>(IDC_RESULT)->text(), algo ? algo->name : nullptr, file);
    const QString name = algo ? QString::fromUtf8(algo->name) : QString();
    QString text, tip, style;
    switch (r) {
    case CompareResult::None: break;
    case CompareResult::Match:
        text = QString::fromUtf8(kMatchText);
        style = QStringLiteral("color: #1b7f2a; font-weight: bold;");
        break;
    case CompareResult::Mismatch:
        text = QString::fromUtf8(kMismatchText);
        style = QStringLiteral("color: #c0281e; font-weight: bold;");
        break;
    case CompareResult::NotADigest:
        text = QStringLiteral("not %1 %2 digest").arg(QLatin1String(Article(name)), name);
        style = QStringLiteral("color: #8a6100;");
        break;
    case CompareResult::Several:
        text = inputType == 0 ? QStringLiteral("several digests, none for this file")
                              : QStringLiteral("several digests: keep one");
        tip = inputType == 0 ? QStringLiteral("The box holds different %1 digests and no line "
                                              "names %2: keep only the one to compare with.")
                                   .arg(name, QFileInfo(file).fileName())
                             : QStringLiteral("The box holds different %1 digests: keep only "
                                              "the one to compare with.")
                                   .arg(name);
        style = QStringLiteral("color: #8a6100;");
        break;
    case CompareResult::SeveralForFile:
        text = QStringLiteral("several digests for this file");
        tip = QStringLiteral("Lines in the box name %1 with different %2 digests: keep only "
                             "the one to compare with.")
                  .arg(QFileInfo(file).fileName(), name);
        style = QStringLiteral("color: #8a6100;");
        break;
    }
    mark->setText(text);
    mark->setToolTip(tip);
    mark->setStyleSheet(style);
    return r;
}

bool CPageHash::DropFile(const QString& path)
{
    if (path.isEmpty() || QFileInfo(path).isDir())
        return false;
    UpdateData(true);
    inputText = path;
    inputType = 0;
    UpdateData(false);
    OnTypeChanged();
    return true;
}

void CPageHash::dragEnterEvent(QDragEnterEvent* e)
{
    if (!DraggedFile(e->mimeData()).isEmpty())
        e->acceptProposedAction();
}

void CPageHash::dragMoveEvent(QDragMoveEvent* e)
{
    if (!DraggedFile(e->mimeData()).isEmpty())
        e->acceptProposedAction();
}

void CPageHash::dropEvent(QDropEvent* e)
{
    if (DropFile(DraggedFile(e->mimeData())))
        e->acceptProposedAction();
}

bool CPageHash::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::Resize && watched == GetDlgItem(IDC_PROGRESS)) {
        FitProgress();
        return false;
    }
    switch (e->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* d = static_cast<QDragMoveEvent*>(e);
        if (DraggedFile(d->mimeData()).isEmpty())
            break;
        d->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* d = static_cast<QDropEvent*>(e);
        if (!DropFile(DraggedFile(d->mimeData())))
            break;
        d->acceptProposedAction();
        return true;
    }
    default: break;
    }
    return CPageBase::eventFilter(watched, e);
}

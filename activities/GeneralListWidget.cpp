/*
 * Ranks students by stars and shows the result twice, as a table and as a race beside it. The
 * constructor does all the work in a fixed order: cut the rows to the limit, build the table,
 * write the places into the rows, hand them to the model, build one line widget per row, then
 * animate those lines. Rows keep their given order throughout, so index i means the same student
 * in the table, the line arrays and the race; only the place number shows who leads.
 */
#include "activities/GeneralListWidget.h"

#include "activities/StatisticPanel.h"
#include "activities/TableDelegate.h"
#include "activities/TableModel.h"
#include "lobby/dialogs/ImageResources.h"

#include <QHeaderView>
#include <QLabel>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTableView>
#include <QtDebug>

#include <algorithm>
#include <numeric>

namespace {

const int TrackX = 185;
const int FirstLineY = 59;
const int LineHeight = 32;
const int StarStep = 24;
// The cap bounds the track: 18 stars at 24 px end at x = 185 + 432 = 617.
const int MaxStars = 18;
const char TransparentLabel[] = "QLabel{border:none;background:#00000000;}";

struct Theme
{
    QString token; // "%1" is the line number for cars
    QSize tokenSize;
    QString background;
    Qt::TransformationMode backgroundMode;
};

// Fills *out and returns true for a known theme; otherwise *out is left untouched, so callers must
// check the result before using it.
bool themeOf(int theme, Theme *out)
{
    switch (theme) {
    case 0:
        *out = {QStringLiteral(":/Image/rewardstatistics/tj_icon_car%1.png"), QSize(57, 32),
                QStringLiteral(":/Image/rewardstatistics/tj_background_car.png"), Qt::SmoothTransformation};
        return true;
    case 1:
        *out = {QStringLiteral(":/Image/rewardstatistics/tj_icon_football.png"), QSize(32, 32),
                QStringLiteral(":/Image/rewardstatistics/tj_background_football.png"),
                Qt::SmoothTransformation};
        return true;
    case 2:
        // Drawn straight into the rectangle rather than smoothed first.
        *out = {QStringLiteral(":/Image/rewardstatistics/tj_icon_horse.png"), QSize(43, 32),
                QStringLiteral(":/Image/rewardstatistics/tj_background_horse.png"), Qt::FastTransformation};
        return true;
    default:
        return false;
    }
}

} // namespace

GeneralListWidget::GeneralListWidget(int theme, QList<RankingRow> rows, QWidget *parent)
    : QWidget(parent), m_iTheme(theme), m_listRows(std::move(rows))
{
    ImageResources::init();
    if (m_listRows.size() > MaxLines) {
        qWarning() << "GeneralListWidget:" << m_listRows.size() - MaxLines << "lines past" << MaxLines
                   << "left out";
        // The label arrays hold exactly MaxLines entries and buildLine indexes them by row, so the
        // cut has to come before any line is built.
        m_listRows = m_listRows.mid(0, MaxLines);
    }
    resize(StatisticPanel::Width, StatisticPanel::Height);
    setWindowFlags(Qt::FramelessWindowHint);
    setObjectName(QStringLiteral("GeneralListWidget"));

    Theme look;
    if (themeOf(m_iTheme, &look))
        m_pixBackground = StatisticPanel::background(look.background, look.backgroundMode);

    // The order matters: buildTable creates the model, and assignRanks must write the places into
    // the rows before the model receives them.
    buildTable();
    assignRanks();
    m_pModel->setRows(m_listRows);
    for (int i = 0; i < m_listRows.size(); ++i)
        buildLine(i);
    // Needs every line widget in place, since it reads their positions. The animation clock starts
    // here, whether or not the pop-up is visible yet.
    startRace();

    m_pCloseBtn = StatisticPanel::closeButton(this);
    connect(m_pCloseBtn, &QPushButton::clicked, this, &GeneralListWidget::sigReturn);
}

GeneralListWidget::~GeneralListWidget() = default;

void GeneralListWidget::buildTable()
{
    m_pTableView = new QTableView(this);
    m_pModel = new TableModel(this);
    m_pDelegate = new TableDelegate(this);
    m_pTableView->setModel(m_pModel);
    m_pTableView->setItemDelegate(m_pDelegate);
    // Sixteen rows of 32 px take 512 of the 520 px, and the columns take 43 + 43 + 86 = 172 of the
    // 175 px, so everything fits without the scroll bars that are switched off below.
    m_pTableView->setGeometry(0, 56, 175, 520);
    m_pTableView->horizontalHeader()->hide();
    m_pTableView->verticalHeader()->hide();
    // Shares LineHeight with the race lines, so each token stays level with its student's row;
    // changing only one of the two would make them drift apart further down.
    m_pTableView->verticalHeader()->setDefaultSectionSize(LineHeight);
    m_pTableView->setShowGrid(false);
    m_pTableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pTableView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pTableView->setObjectName(QStringLiteral("GeneralTableView"));
    // The narrow first column is narrower than a style's usual least section width.
    m_pTableView->horizontalHeader()->setMinimumSectionSize(0);
    m_pTableView->setColumnWidth(0, 43);
    m_pTableView->setColumnWidth(1, 43);
    m_pTableView->setColumnWidth(2, 86);
}

// Sorts seat indexes by stars, then inverts that order into a place per seat. For counts 3, 5, 3
// the order is 1, 0, 2, which gives the places 2, 1, 3; equal counts get different places.
QVector<int> GeneralListWidget::ranking(const QVector<int> &starCounts)
{
    QVector<int> order(starCounts.size());
    std::iota(order.begin(), order.end(), 0);
    // Stable, so equal counts keep seat order, as an exchange sort of neighbours would.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return starCounts.at(a) > starCounts.at(b); });
    QVector<int> ranks(starCounts.size());
    // order maps place to seat, while the caller needs seat to place, hence the write through
    // order.at(place).
    for (int place = 0; place < order.size(); ++place)
        ranks[order.at(place)] = place + 1;
    return ranks;
}

int GeneralListWidget::raceEndX(int starCount)
{
    // 5 stars end at 185 + 120 = 305; 20 stars are held to 18 and end at 617; a negative count
    // stays at 185.
    return TrackX + StarStep * qBound(0, starCount, MaxStars);
}

// Rebuilds the three vectors from the rows. Afterwards m_vector holds the counts from high to low,
// m_vectorOldPos the seat each of them came from, and m_vectorRanking the place by seat.
void GeneralListWidget::assignRanks()
{
    m_vector.clear();
    for (const RankingRow &row : qAsConst(m_listRows))
        m_vector.append(row.starCount);
    m_vectorOldPos.resize(m_vector.size());
    std::iota(m_vectorOldPos.begin(), m_vectorOldPos.end(), 0);
    qDebug() << "m_vector before" << m_vector;
    m_vectorRanking = ranking(m_vector);
    // Must run before m_vector itself is sorted, because the comparison looks counts up by
    // original seat. The ranking above depends on the unsorted counts too.
    std::stable_sort(m_vectorOldPos.begin(), m_vectorOldPos.end(),
                     [this](int a, int b) { return m_vector.at(a) > m_vector.at(b); });
    std::stable_sort(m_vector.begin(), m_vector.end(), std::greater<int>());
    qDebug() << "m_vector after" << m_vector << "m_vectorOldPos" << m_vectorOldPos;
    qDebug() << "m_vectorRanking" << m_vectorRanking;
    for (int k = 0; k < m_listRows.size(); ++k)
        m_listRows[k].rank = m_vectorRanking.at(k);
}

void GeneralListWidget::buildLine(int i)
{
    const RankingRow &row = m_listRows.at(i);
    QWidget *line = new QWidget(this);
    line->setObjectName(QStringLiteral("GeneralListWidget_Line%1").arg(i));
    line->setStyleSheet(QStringLiteral("QWidget{border:none;background:#00000000;}"));
    // With i = 2 the line sits at y = 59 + 64 = 123.
    line->move(TrackX, FirstLineY + LineHeight * i);

    QLabel *token = new QLabel(line);
    token->setStyleSheet(QLatin1String(TransparentLabel));
    token->move(0, 0);
    Theme look;
    if (themeOf(m_iTheme, &look)) {
        token->resize(look.tokenSize);
        const QString path = m_iTheme == 0 ? look.token.arg(i + 1) : look.token;
        const QPixmap picture(path);
        if (!picture.isNull())
            token->setPixmap(picture.scaled(look.tokenSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }

    QLabel *badge = new QLabel(line);
    badge->resize(64, 21);
    badge->setStyleSheet(QLatin1String(TransparentLabel));
    badge->setPixmap(QPixmap(QStringLiteral(":/Image/rewardstatistics/tj_icon_starbackground.png")));
    // Placed from the token's width, so the token must be sized first; a car's badge starts at 57
    // + 5 = 62.
    badge->move(token->width() + 5, 2);

    QLabel *star = new QLabel(badge);
    star->setGeometry(10, 2, 20, 20);
    star->setStyleSheet(QLatin1String(TransparentLabel));
    star->setPixmap(QPixmap(QStringLiteral(":/Image/rewardstatistics/star.png")));

    QLabel *count = new QLabel(badge);
    count->setGeometry(35, 2, 50, 20);
    count->setStyleSheet(QLatin1String(TransparentLabel));
    count->setText(QStringLiteral("x%1").arg(row.starCount));

    m_pLineWgt[i] = line;
    m_pTokenLab[i] = token;
    m_pBadgeLab[i] = badge;
    m_pStarLab[i] = star;
    m_pCountLab[i] = count;
}

void GeneralListWidget::startRace()
{
    m_pAnimationGroup = new QParallelAnimationGroup(this);
    for (int i = 0; i < m_listRows.size(); ++i) {
        QWidget *line = m_pLineWgt[i];
        // Moves the parent line rather than the token, so the badge and star count travel with it.
        auto *run = new QPropertyAnimation(line, "pos", m_pAnimationGroup);
        run->setDuration(RaceMs);
        run->setStartValue(line->pos());
        // All runs last equally long, so more stars mean a faster token and not a later finish: 5
        // stars cover 120 px in the three seconds, 10 stars cover 240. Only x changes.
        run->setEndValue(QPoint(raceEndX(m_listRows.at(i).starCount), line->y()));
        m_pAnimationGroup->addAnimation(run);
    }
    connect(m_pAnimationGroup, &QParallelAnimationGroup::finished, this,
            &GeneralListWidget::slotAnimationFinished);
    m_pAnimationGroup->start();
}

void GeneralListWidget::slotAnimationFinished() {}

void GeneralListWidget::paintEvent(QPaintEvent *)
{
    StatisticPanel::paintBackground(this, m_pixBackground);
}

/*
 * Runs a timed game in which targets are launched from a shuffled list and clicks are counted by
 * kind. Two timers drive it: the clock starts in the constructor, while the launch timer starts in
 * setCounts, which builds the list and fills the pool. Each launch takes an idle target from the
 * pool, and clicks come back through slotBtn into the hit counts. The clock alone ends the game
 * and hands the counts over in sigClose.
 */
#include "activities/KnockStarWgt.h"

#include "activities/PopupBackdrop.h"
#include "lobby/dialogs/ImageResources.h"

#include <QLabel>
#include <QTimer>
#include <QtDebug>

#include <cstdlib>
#include <utility>

KnockStarWgt::KnockStarWgt(int width, int height, QWidget *parent)
    : QWidget(parent), m_pSpawnTimer(new QTimer(this)), m_pClockLab(new QLabel(this)),
      m_pClockTimer(new QTimer(this)), m_iWidth(width), m_iHeight(height)
{
    ImageResources::init();
    resize(width, height);
    setWindowFlags(Qt::FramelessWindowHint);
    setStyleSheet(QStringLiteral("QWidget{background: #00000000;border:none;}"));
    connect(m_pSpawnTimer, &QTimer::timeout, this, &KnockStarWgt::slotTimer);

    m_pClockLab->setGeometry(width - 100, 56, 80, 40);
    m_pClockLab->setText(tr("15s"));
    m_pClockLab->setStyleSheet(QStringLiteral(
        "QLabel{background:rgba(255,255,255,1);border-radius:20px;font-size:22px;font-family:Arial;"
        "font-weight:bold;color:rgba(235,101,43,1);line-height:30px;}"));
    m_pClockLab->setAlignment(Qt::AlignCenter);

    connect(m_pClockTimer, &QTimer::timeout, this, &KnockStarWgt::slotLabTimer);
    m_pClockTimer->start(1000);
}

KnockStarWgt::~KnockStarWgt()
{
    stopTimers();
}

// The board is the parent and so owns the target; the pool only refers to it.
KnockStarBtn *KnockStarWgt::addTarget()
{
    auto *target = new KnockStarBtn(this);
    connect(target, &KnockStarBtn::sigClicked, this, &KnockStarWgt::slotBtn);
    m_vectorPool.append(target);
    return target;
}

void KnockStarWgt::setCounts(int stars, int bombs, int others)
{
    // Clamps a count to the allowed range: -5 becomes 0 and 1500 becomes 1000.
    const auto bounded = [](int count) { return qBound(0, count, MaxCount); };
    if (bounded(stars) != stars || bounded(bombs) != bombs || bounded(others) != others)
        qWarning() << "KnockStarWgt: counts" << stars << bombs << others << "read as 0 to" << MaxCount;
    m_iStarCount = bounded(stars);
    m_iBombCount = bounded(bombs);
    m_iOtherCount = bounded(others);

    m_vectorSequence.clear();
    m_vectorSequence.fill(AwardStar, m_iStarCount);
    m_vectorSequence.insert(m_vectorSequence.size(), m_iBombCount, AwardBoom);
    for (int i = 0; i < m_iOtherCount; ++i)
        m_vectorSequence.append(std::rand() % 3 + AwardOther1);
    // Each position i swaps with one drawn from 0..i.
    for (int i = 1; i < m_vectorSequence.size(); ++i)
        std::swap(m_vectorSequence[i], m_vectorSequence[std::rand() % (i + 1)]);
    // The index names the last target launched, so -1 means none yet and the next launch takes
    // entry 0.
    m_iNextIndex = -1;

    while (m_vectorPool.size() < PoolSize)
        addTarget();

    const int total = m_vectorSequence.size();
    if (total == 0) {
        qWarning() << "KnockStarWgt: a game without targets; the clock ends it";
        m_pSpawnTimer->stop();
        return;
    }
    // Ten targets give 15000 / 10 = 1500 ms between launches. For 3000 the division gives 5 ms,
    // which is raised to 15. A total of 0 has returned above, before the division.
    m_pSpawnTimer->start(qMax(MinPeriodMs, GameMs / total));
}

int KnockStarWgt::spawnPeriod() const
{
    return m_pSpawnTimer->interval();
}

bool KnockStarWgt::isSpawning() const
{
    return m_pSpawnTimer->isActive();
}

void KnockStarWgt::stopTimers()
{
    m_pClockTimer->stop();
    m_pSpawnTimer->stop();
}

void KnockStarWgt::slotTimer()
{
    if (m_iNextIndex + 1 >= m_vectorSequence.size()) {
        // Every target is out; nothing more to launch in this game.
        m_pSpawnTimer->stop();
        return;
    }
    KnockStarBtn *target = nullptr;
    for (KnockStarBtn *candidate : qAsConst(m_vectorPool)) {
        if (!candidate->isActive()) {
            target = candidate;
            break;
        }
    }
    // With all pooled targets still active the pool grows by one, so no launch is skipped.
    if (!target)
        target = addTarget();
    ++m_iNextIndex;
    target->launch(EAwardBtnAtt(m_vectorSequence.at(m_iNextIndex)), m_bSmall);
    target->show();
    // Stopping right after the last launch makes isSpawning() false at once, not one period later.
    if (m_iNextIndex + 1 >= m_vectorSequence.size())
        m_pSpawnTimer->stop();
}

void KnockStarWgt::slotBtn(EAwardBtnAtt eType)
{
    // The kind is used directly as the array index, so other values are dropped here.
    if (eType >= AwardStar && eType <= AwardOther3)
        ++m_iHits[eType];
}

void KnockStarWgt::slotLabTimer()
{
    if (m_bOver)
        return;
    // The label shows the value before it is lowered: the first tick shows 15s, the fifteenth 1s,
    // and the sixteenth finds 0 and ends the game.
    if (m_iSecondsLeft > 0) {
        m_pClockLab->setText(tr("%1s").arg(m_iSecondsLeft));
        --m_iSecondsLeft;
        return;
    }
    stopTimers();
    m_iSecondsLeft = GameSeconds;
    // From here on slotLabTimer returns at once, which keeps sigClose to a single emission even
    // though the seconds were reset.
    m_bOver = true;
    emit sigClose(m_iHits[0], m_iHits[1], m_iHits[2], m_iHits[3], m_iHits[4]);
}

void KnockStarWgt::paintEvent(QPaintEvent *)
{
    PopupBackdrop::paint(this);
}

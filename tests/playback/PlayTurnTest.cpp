// Two Sound_Play calls at once: the preview worker's may be suspended at a
// yield while a Play click arrives on the event loop.
#include "platform/CooperativeThread.h"
#include "playback/PlayTurn.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>
#include <gtest/gtest.h>

using playback::PlayTurn;

TEST(PlayTurn, ALaterCallerOnTheEventLoopWaitsUntilTheWorkerHasReturned) {
    QStringList order;
    bool workerInside = false;
    platform::CooperativeThread worker;
    worker.SetBody([&] {
        PlayTurn turn;
        order << "worker starts";
        workerInside = true;
        // Long enough to be suspended at several yields, as a long first
        // block copy would be.
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 60) platform::Yield();
        order << "worker ends";
    });
    worker.Run();

    // A Play click arrives once the worker is inside its turn.
    QTimer click;
    click.setInterval(1);
    QObject::connect(&click, &QTimer::timeout, [&] {
        if (!workerInside) return;
        click.stop();
        order << "click";
        PlayTurn turn;
        order << "click plays";
    });
    click.start();

    QElapsedTimer guard;
    guard.start();
    while ((worker.IsRunning() || order.size() < 4) && guard.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

    EXPECT_EQ(order, (QStringList{"worker starts", "click", "worker ends", "click plays"}));
    EXPECT_FALSE(PlayTurn::Taken());
}

TEST(PlayTurn, ATurnGivenUpEarlyLetsTheNextCallerGoAtOnce) {
    PlayTurn first;
    EXPECT_TRUE(PlayTurn::Taken());
    first.Release();
    EXPECT_FALSE(PlayTurn::Taken());
    {
        PlayTurn second;  // would wait for ever if the first still held it
        EXPECT_TRUE(PlayTurn::Taken());
    }
    first.Release();  // a second release changes nothing
    EXPECT_FALSE(PlayTurn::Taken());
}

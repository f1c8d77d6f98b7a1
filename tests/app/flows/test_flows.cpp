// The controller's flows: the card and its clock, the account, the status
// menu's commands and the launch choices.
#include "harness.h"

#include "app/status_item.h"
#include "lookup/lookup_hot_key.h"
#include "lookup/phrase_lookup_model.h"

#include <QDateTime>

class FlowsTest : public QObject {
    Q_OBJECT
    std::optional<Harness> h;

private Q_SLOTS:
    void init() { h.emplace(); }
    void cleanup() { h.reset(); }

    // A card hides 45 s after it was shown, or 12 s after a hovered card
    // collapses; the next is due one interval after the last was shown.
    void reminderClock()
    {
        CompanionDelegate &d = h->launch();
        QVERIFY(d.panel()->model()->phrase().has_value() && !d.panel()->model()->expanded());
        h->tick(44);
        QVERIFY(d.panel()->isVisible());
        h->tick(1);
        QVERIFY(!d.panel()->isVisible());

        const int requests = h->feedRequests();
        h->tick(300 - 45 - 1);
        QVERIFY(!d.panel()->isVisible());
        QCOMPARE(h->feedRequests(), requests);
        h->tick(1);
        QVERIFY(h->waitFor(SIGNAL(loadAndShowFinished())));
        QCOMPARE(h->feedRequests(), requests + 1);
        QVERIFY(d.panel()->isVisible());

        d.panel()->model()->onHover(true);
        QVERIFY(d.panel()->model()->expanded() && d.schedule().expanded());
        h->tick(600);
        QVERIFY(d.panel()->isVisible());
        d.panel()->model()->onHover(false); // collapses 0.3 s later
        QTRY_VERIFY_WITH_TIMEOUT(!d.schedule().expanded(), 2000);
        h->tick(11);
        QVERIFY(d.panel()->isVisible());
        h->tick(1);
        QVERIFY(!d.panel()->isVisible());
    }

    // While a "Show a phrase" is loading, a second one or a reminder that
    // falls due is dropped: one refresh, one card.
    void requestsDuringALoadAreDropped()
    {
        for (const bool reminder : {false, true}) {
            h.emplace();
            CompanionDelegate &d = h->launch();
            d.dismiss();
            h->delayMs = 200;
            const int before = h->feedRequests();
            QSignalSpy finished(&d, &CompanionDelegate::loadAndShowFinished);
            d.showPhrase();
            reminder ? h->tick(300) : d.showPhrase();
            QVERIFY(finished.wait(5000));
            QTest::qWait(300);
            QCOMPARE(finished.count(), 1);
            QCOMPARE(h->feedRequests(), before + 1);
            QVERIFY(d.panel()->isVisible());
        }
    }

    // Without a phrase to show, the launch and "Show a phrase" show a message
    // card and a reminder shows nothing; the card's button signs in, opens
    // lookup, or reloads and shows a phrase.
    void messageCards()
    {
        using State = PhraseStore::State;
        const struct { bool signedIn; int phrases; int status; State state; } cases[] = {
            {false, 3, 0, State::signedOut}, {true, 0, 0, State::empty}, {true, 3, 500, State::unavailable}};
        for (const auto &[signedIn, phrases, status, state] : cases) {
            h.emplace(QStringList(), signedIn, phrases);
            h->status = status;
            CompanionDelegate &d = h->launch();
            QCOMPARE(d.panel()->model()->state(), state);
            QVERIFY(d.panel()->isVisible() && !d.panel()->model()->phrase());
            d.dismiss();
            h->tick(300);
            QVERIFY(h->waitFor(SIGNAL(loadAndShowFinished())));
            QVERIFY(!d.panel()->isVisible() && !d.schedule().visible());
            d.showPhrase();
            QVERIFY(h->waitFor(SIGNAL(loadAndShowFinished())));
            QVERIFY(d.panel()->isVisible());
            QCOMPARE(d.panel()->model()->state(), state);
            if (!signedIn)
                QCOMPARE(h->feedRequests(), 0); // no cookie, no request
            h->status = 0;
            d.panel()->model()->onAction();
            QCOMPARE(h->session->loginsShown.size(), signedIn ? 0 : 1);
            QCOMPARE(d.lookupWindow().isVisible(), phrases == 0);
            if (status) {
                QVERIFY(h->waitFor(SIGNAL(loadAndShowFinished())));
                QCOMPARE(d.store().state(), State::ready);
                QVERIFY(d.panel()->model()->phrase().has_value());
            } else {
                QVERIFY(!d.panel()->isVisible());
            }
            d.lookupWindow().hide();
        }
    }

    // Asleep or in lookup no card comes; a wake restarts the countdown.
    void noCardWhileAsleepOrInLookup()
    {
        for (const bool asleep : {false, true}) {
            h.emplace();
            CompanionDelegate &d = h->launch();
            asleep ? d.suspend() : d.showLookup();
            QVERIFY(!d.panel()->isVisible());
            QCOMPARE(d.lookupWindow().isVisible(), !asleep);
            h->tick(3600);
            QVERIFY(!d.presenting() && !d.panel()->isVisible());
            d.lookupWindow().hide();
        }
        CompanionDelegate &d = *h->delegate;
        d.wake();
        QCOMPARE(d.schedule().nextDue(), h->now + 300);
        h->tick(299);
        QVERIFY(!d.presenting());
        h->tick(1);
        QVERIFY(h->waitFor(SIGNAL(loadAndShowFinished())));
        QVERIFY(d.panel()->isVisible());
    }

    void signOutIsImmediateAndBlocksEverythingUntilTheWipeEnds()
    {
        CompanionDelegate &d = h->launch();
        h->session->holdClear = true;
        d.signOut();
        QVERIFY(d.signingOut());
        const QStringList rows = menuRows(d);
        QVERIFY(rows.contains(QStringLiteral("Sign in…")) && !rows.contains(QStringLiteral("Sign out")));
        QCOMPARE(d.store().state(), PhraseStore::State::signedOut);
        QVERIFY(!d.lookupAccount() && !d.lookupWindow().model()->signedIn());
        QVERIFY(!d.panel()->isVisible() && !d.panel()->model()->phrase());

        const int requests = h->feedRequests();
        for (auto command : {&CompanionDelegate::signIn, &CompanionDelegate::showLookup, &CompanionDelegate::showPhrase,
                             &CompanionDelegate::refresh})
            (d.*command)();
        h->tick(3600);
        QTest::qWait(100);
        QCOMPARE(h->feedRequests(), requests);
        QVERIFY(h->session->loginsShown.isEmpty() && !d.lookupWindow().isVisible());
        QVERIFY(!d.presenting() && !d.panel()->isVisible());

        h->session->releaseClear();
        QVERIFY(h->waitFor(SIGNAL(signOutFinished())));
        QVERIFY(!d.signingOut() && h->session->loginsShown.isEmpty()); // a plain sign-out opens no sign-in
        d.signIn();
        QCOMPARE(h->session->loginsShown.size(), 1);
    }

    // "Switch account…": the new account's first card, unless paused.
    void switchingAccountForgetsTheDeckAndShowsTheNewAccountsCard()
    {
        for (const bool paused : {false, true}) {
            h.emplace();
            CompanionDelegate &d = h->launch();
            if (paused)
                d.togglePause();
            QVERIFY(d.deck().lastID().has_value());
            d.signIn(); // an account is known: "Switch account…" signs out first
            QVERIFY(h->waitFor(SIGNAL(signOutFinished())));
            QVERIFY(!d.deck().lastID().has_value());
            QCOMPARE(h->session->loginsShown.size(), 1);
            h->session->token = secondToken; // the learner signs in as the other account
            d.sessionChanged();
            QVERIFY(h->waitFor(SIGNAL(sessionChangeFinished())));
            QCOMPARE(d.store().userID(), QStringLiteral("u2"));
            QCOMPARE(h->session->loginsFinished, 1);
            QCOMPARE(d.lookupAccount(), QStringLiteral("u2"));
            QCOMPARE(d.panel()->isVisible(), !paused);
            if (!paused)
                QVERIFY(d.panel()->model()->phrase()->id.startsWith(QLatin1Char('q')));
        }
    }

    // No phantom cards: after a session change of the same learner or a sync,
    // a card stays only while its phrase is still in the library.
    void cardStaysOnlyWhileItsPhraseIsInTheLibrary()
    {
        const QList<std::pair<bool, QString>> cases{{false, "kept"}, {false, "deleted"}, {false, "unavailable"},
                                                     {true, "kept"},  {true, "deleted"},  {true, "message card"}};
        for (const auto &[sync, change] : cases) {
            h.emplace();
            CompanionDelegate &d = h->launch();
            const QString shown = d.panel()->model()->phrase()->id;
            if (change == "deleted")
                h->accounts[firstToken].second.removeIf([&](const Phrase &phrase) { return phrase.id == shown; });
            else if (change == "message card")
                d.panel()->showMessage(PhraseStore::State::ready, d.store().status());
            h->status = change == "unavailable" ? 500 : 0;
            sync ? d.refresh() : d.sessionChanged();
            QVERIFY(h->waitFor(sync ? SIGNAL(libraryRefreshFinished()) : SIGNAL(sessionChangeFinished())));
            QCOMPARE(d.panel()->isVisible(), change == "kept");
            if (change == "kept")
                QCOMPARE(d.panel()->model()->phrase()->id, shown);
            if (change == "unavailable") { // the card's phrase is forgotten, the account is not
                QVERIFY(!d.panel()->model()->phrase());
                QVERIFY(menuRows(d).contains(QStringLiteral("Switch account…")));
            }
        }
    }

    void changingTheOriginSignsOutAndOpensSignInForTheNewAddress()
    {
        CompanionDelegate &d = h->launch();
        const QString current = d.origin().text();
        // Unchanged, a path, a query or credentials: nothing changes; the last three alert.
        h->dialogs->answers = {current, QStringLiteral("https://example.org/app"),
                                    QStringLiteral("https://example.org?x"), QStringLiteral("https://me:secret@example.org")};
        for (int i = 0; i < 4; ++i)
            d.configureOrigin();
        QCOMPARE(h->dialogs->shown.size(), 7);
        QCOMPARE(h->dialogs->shown.first(), current);
        QCOMPARE(h->dialogs->shown.filter(QStringLiteral("alert: Use an HTTPS origin, such as https://")).size(), 3);
        QCOMPARE(d.origin().text(), current);
        QVERIFY(!d.signingOut());
        QCOMPARE(d.store().state(), PhraseStore::State::ready);

        h->dialogs->answers = {QStringLiteral("http://localhost:3000")};
        d.configureOrigin();
        QCOMPARE(d.store().state(), PhraseStore::State::signedOut);
        QVERIFY(!d.lookupAccount().has_value());
        QVERIFY(h->waitFor(SIGNAL(signOutFinished())));
        QCOMPARE(Preferences::standard().text(QStringLiteral("webOrigin")), QStringLiteral("http://localhost:3000"));
        QCOMPARE(h->session->loginsShown, QList<QUrl>{QUrl(QStringLiteral("http://localhost:3000"))});
    }

    void customIntervalDialogComesBackUntilTheEntryIsValid()
    {
        CompanionDelegate &d = h->launch();
        h->dialogs->answers = {"0", "1441", "abc", "", " 90 "};
        d.configureInterval();
        const QString retry = QStringLiteral("|Enter a whole number from 1 to 1440 minutes.");
        QCOMPARE(h->dialogs->shown, (QStringList{"5|" + DialogTexts::intervalInformative(), "0" + retry, "1441" + retry,
                                                "abc" + retry, retry})); // what was typed stays
        QCOMPARE(d.schedule().interval(), 90 * 60.0);
        QCOMPARE(Preferences::standard().value(QStringLiteral("reminderIntervalMinutes")).toInt(), 90);
        QVERIFY(d.statusItem()->toolTip().endsWith(QStringLiteral("every 90 minutes")));
        const QStringList rows = menuRows(d);
        QVERIFY(rows.contains(QStringLiteral("  Every 5 minutes")) && rows.contains(QStringLiteral("  Custom (90 min)… ✓")));

        h->dialogs->answers = {QStringLiteral("-5"), QString()}; // Cancel after a failed entry
        d.configureInterval();
        QCOMPARE(d.schedule().interval(), 90 * 60.0);
    }

    // A pause is stored, survives a new interval and "Show a phrase", and
    // "Resume" ends it and its stored value.
    void pauseHoldsRemindersUntilResumed()
    {
        CompanionDelegate &d = h->launch();
        d.togglePause();
        QVERIFY(!d.panel()->isVisible());
        const double pauseEnd = *d.schedule().pausedUntil();
        QCOMPARE(Preferences::standard().value(QStringLiteral("pausedUntil")),
                 QVariant(QDateTime::fromMSecsSinceEpoch(qint64(pauseEnd * 1000))));
        d.selectInterval(10);
        QCOMPARE(d.schedule().nextDue(), pauseEnd + 600);
        d.showPhrase();
        QVERIFY(h->waitFor(SIGNAL(loadAndShowFinished())));
        QVERIFY(d.panel()->isVisible());
        QCOMPARE(*d.schedule().pausedUntil(), pauseEnd);
        QVERIFY(menuRows(d).contains(QStringLiteral("Resume reminders")));
        d.togglePause();
        QVERIFY(!d.schedule().pausedUntil());
        QCOMPARE(d.schedule().nextDue(), h->now + 600);
        QVERIFY(!Preferences::standard().value(QStringLiteral("pausedUntil")).isValid());
    }

    void launchFlags()
    {
        const struct { QStringList arguments; bool signedIn, signInShown, lookupShown; } cases[] = {
            {{"--sign-in", "--lookup"}, false, false, true}, // --lookup wins
            {{"--sign-in"}, false, true, false},
            {{"--sign-in"}, true, false, false}}; // signed in: the first card instead
        for (const auto &[arguments, signedIn, signInShown, lookupShown] : cases) {
            h.emplace(arguments, signedIn);
            CompanionDelegate &d = h->launch();
            QCOMPARE(h->session->loginsShown.size(), signInShown ? 1 : 0);
            QCOMPARE(d.lookupWindow().isVisible(), lookupShown);
            QCOMPARE(d.panel()->isVisible(), signedIn);
            QCOMPARE(d.panel()->model()->phrase().has_value(), signedIn);
            d.lookupWindow().hide();
        }
    }

    void laterLaunchesAndTheHotKeyToggleLookupOrSignInWithoutSigningOut()
    {
        CompanionDelegate &d = h->launch();
        const auto launch = [&](const QString &flag) { d.handleForwardedArguments({"pelora-companion", flag}); };
        launch(QStringLiteral("--sign-in"));
        QVERIFY(!d.signingOut() && h->session->loginsShown.isEmpty());
        QCOMPARE(d.store().state(), PhraseStore::State::ready);
        for (const bool hotKey : {false, true}) {
            hotKey ? d.lookupHotKey().onPress() : launch(QStringLiteral("--lookup"));
            QVERIFY(d.lookupWindow().isVisible());
            hotKey ? d.lookupHotKey().onPress() : launch(QStringLiteral("--lookup"));
            QVERIFY(!d.lookupWindow().isVisible());
        }
        d.signOut();
        QVERIFY(h->waitFor(SIGNAL(signOutFinished())));
        launch(QStringLiteral("--sign-in"));
        QCOMPARE(h->session->loginsShown.size(), 1);
    }
};

QTEST_MAIN(FlowsTest)
#include "test_flows.moc"

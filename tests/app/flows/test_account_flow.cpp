// Signing in and out, switching accounts, session changes and saving from lookup.
#include "harness.h"

#include "app/menu_reading.h"

#include "card/card_model.h"
#include "card/card_panel.h"
#include "lookup/phrase_lookup_model.h"
#include "lookup/phrase_lookup_window.h"
#include "schedule/preferences.h"

#include <QMenu>
#include <QSignalSpy>
#include <QTest>

class AccountFlowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { resetPreferences(); }

    void signOutIsImmediateAndBlocksUntilTheWipeEnds()
    {
        Harness h;
        h.launch();
        CompanionDelegate &d = *h.delegate;
        QVERIFY(menuTitles(d).contains(QStringLiteral("Sign out")));
        QVERIFY(d.lookupAccount().has_value());

        h.session->holdClear();
        d.signOut();
        QVERIFY(d.signingOut());
        QStringList titles = menuTitles(d);
        QVERIFY(titles.contains(QStringLiteral("Sign in…")));
        QVERIFY(!titles.contains(QStringLiteral("Sign out")));
        QCOMPARE(d.store().state(), PhraseStore::State::signedOut);
        QVERIFY(!d.lookupAccount().has_value());
        QVERIFY(!d.lookupWindow().model()->signedIn());
        QVERIFY(!d.panel()->isVisible());
        QVERIFY(!d.panel()->model()->phrase().has_value());

        // Nothing else starts while the wipe runs.
        d.signIn();
        d.showLookup();
        d.showPhrase();
        d.refresh();
        h.advance(3600);
        d.tick();
        QVERIFY(h.session->loginsShown.isEmpty());
        QVERIFY(!d.lookupWindow().isVisible());
        QVERIFY(!d.presenting());
        QVERIFY(!d.panel()->isVisible());

        QSignalSpy done(&d, &CompanionDelegate::signOutFinished);
        h.session->releaseClear();
        QVERIFY(done.count() == 1 || done.wait(2000));
        QVERIFY(!d.signingOut());
        QVERIFY(h.session->loginsShown.isEmpty()); // a plain sign-out opens no sign-in
        d.signIn();
        QCOMPARE(h.session->loginsShown.size(), 1);
    }

    void switchingAccountForgetsTheDeckAndShowsTheNewAccountsCard()
    {
        Harness h;
        h.launch();
        CompanionDelegate &d = *h.delegate;
        QVERIFY(d.deck().lastID().has_value());

        d.signIn(); // an account is known: "Switch account…" signs out first
        if (d.signingOut())
            QVERIFY(h.waitFor(SIGNAL(signOutFinished())));
        QVERIFY(!d.deck().lastID().has_value());
        QCOMPARE(h.session->loginsShown.size(), 1);

        // The learner signs in as the other account in the web view.
        h.session->setToken(secondToken);
        d.sessionChanged();
        QVERIFY(h.waitFor(SIGNAL(sessionChangeFinished())));
        QCOMPARE(d.store().userID(), QStringLiteral("u2"));
        QCOMPARE(h.session->loginsFinished, 1);
        QVERIFY(d.panel()->isVisible());
        QVERIFY(d.panel()->model()->phrase()->id.startsWith(QLatin1Char('q')));
        QCOMPARE(d.lookupAccount(), QStringLiteral("u2"));
    }

    void signInDuringPauseShowsNothing()
    {
        Harness h({}, false);
        h.launch();
        CompanionDelegate &d = *h.delegate;
        d.togglePause();
        h.session->setToken(firstToken);
        d.sessionChanged();
        QVERIFY(h.waitFor(SIGNAL(sessionChangeFinished())));
        QCOMPARE(d.store().state(), PhraseStore::State::ready);
        QVERIFY(!d.panel()->isVisible());
    }

    void sessionChangeKeepsCardUnlessItsPhraseWasDeleted()
    {
        Harness h;
        h.launch();
        CompanionDelegate &d = *h.delegate;
        QVERIFY(d.panel()->isVisible());
        const QString shown = d.panel()->model()->phrase()->id;

        d.sessionChanged();
        QVERIFY(h.waitFor(SIGNAL(sessionChangeFinished())));
        QVERIFY(d.panel()->isVisible());
        QCOMPARE(d.panel()->model()->phrase()->id, shown);

        h.server.removePhrase(firstToken, shown);
        d.sessionChanged();
        QVERIFY(h.waitFor(SIGNAL(sessionChangeFinished())));
        QVERIFY(!d.panel()->isVisible());
    }

    void sessionChangeEndingUnavailableForgetsTheCard()
    {
        Harness h;
        h.launch();
        CompanionDelegate &d = *h.delegate;
        h.server.setStatus(500);
        d.sessionChanged();
        QVERIFY(h.waitFor(SIGNAL(sessionChangeFinished())));
        QCOMPARE(d.store().state(), PhraseStore::State::unavailable);
        QVERIFY(!d.panel()->isVisible());
        QVERIFY(!d.panel()->model()->phrase().has_value());
        // The account is still known while the library is unavailable.
        QVERIFY(menuTitles(d).contains(QStringLiteral("Switch account…")));
    }

    void savingFromLookupForcesARefresh()
    {
        Harness h;
        h.launch();
        CompanionDelegate &d = *h.delegate;
        h.server.setDelay(300);
        d.refresh(); // a sync already running
        const int before = h.server.feedRequests();
        QSignalSpy refreshed(&d, &CompanionDelegate::libraryRefreshFinished);
        d.lookupWindow().model()->onSaved();
        QTRY_COMPARE_WITH_TIMEOUT(refreshed.count(), 2, 5000);
        // The forced refresh superseded the running one and made its own request.
        QVERIFY(h.server.feedRequests() >= before + 1);
        QCOMPARE(d.store().state(), PhraseStore::State::ready);
    }

    void syncDismissesAMessageCardButKeepsABackedPhraseCard()
    {
        Harness h;
        h.launch();
        CompanionDelegate &d = *h.delegate;
        QVERIFY(d.panel()->isVisible());
        d.refresh();
        QVERIFY(h.waitFor(SIGNAL(libraryRefreshFinished())));
        QVERIFY(d.panel()->isVisible()); // its phrase is still in the library

        d.panel()->showMessage(PhraseStore::State::ready, d.store().status());
        d.refresh();
        QVERIFY(h.waitFor(SIGNAL(libraryRefreshFinished())));
        QVERIFY(!d.panel()->isVisible());
    }

    void lookupConnectionFollowsAccountAndOrigin()
    {
        Harness h;
        h.launch();
        CompanionDelegate &d = *h.delegate;
        QCOMPARE(d.lookupAccount(), QStringLiteral("u1"));
        QVERIFY(d.lookupWindow().model()->signedIn());
        d.lookupWindow().model()->setQuery(QStringLiteral("kept"));
        d.syncLookupAccount(); // same account and origin: not re-connected
        QCOMPARE(d.lookupWindow().model()->query(), QStringLiteral("kept"));

        // The account became invalid: the next refresh connects afresh.
        d.lookupWindow().model()->onAccountInvalid();
        QVERIFY(!d.lookupAccount().has_value());
        QVERIFY(h.waitFor(SIGNAL(libraryRefreshFinished())));
        QCOMPARE(d.lookupAccount(), QStringLiteral("u1"));
        QCOMPARE(d.lookupWindow().model()->query(), QString());
    }

    void changingTheOriginSignsOutAndOpensSignInForTheNewAddress()
    {
        Harness h;
        h.launch();
        CompanionDelegate &d = *h.delegate;
        const QString current = d.origin().text();

        // Unchanged: nothing happens.
        h.dialogs->originAnswers.push_back(current);
        d.configureOrigin();
        QCOMPARE(h.dialogs->originFieldTexts.last(), current);
        QVERIFY(!d.signingOut());
        QCOMPARE(d.store().state(), PhraseStore::State::ready);

        // Paths, queries and credentials are refused with the alert.
        for (const QString &bad : {QStringLiteral("https://example.org/app"), QStringLiteral("https://example.org?x"),
                                   QStringLiteral("https://me:secret@example.org")}) {
            h.dialogs->originAnswers.push_back(bad);
            d.configureOrigin();
        }
        QCOMPARE(h.dialogs->alerts.size(), 3);
        QVERIFY(h.dialogs->alerts.first().startsWith(QStringLiteral("Use an HTTPS origin, such as https://")));
        QCOMPARE(d.origin().text(), current);

        h.dialogs->originAnswers.push_back(QStringLiteral("http://localhost:3000"));
        d.configureOrigin();
        QCOMPARE(d.store().state(), PhraseStore::State::signedOut);
        QVERIFY(!d.lookupAccount().has_value());
        if (d.signingOut())
            QVERIFY(h.waitFor(SIGNAL(signOutFinished())));
        QCOMPARE(Preferences::standard().text(QStringLiteral("webOrigin")), QStringLiteral("http://localhost:3000"));
        QCOMPARE(h.session->loginsShown.size(), 1);
        QCOMPARE(h.session->loginsShown.first(), QUrl(QStringLiteral("http://localhost:3000")));
    }
};

QTEST_MAIN(AccountFlowTest)
#include "test_account_flow.moc"

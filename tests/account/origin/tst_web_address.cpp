#include "account/web_address.h"

#include <QTest>

static QString bare() { return WebAddress::bareDomain(); }

class WebAddressTest : public QObject {
    Q_OBJECT

private slots:
    void productionIsTheWwwOrigin()
    {
        const WebOrigin &production = WebAddress::production();
        QCOMPARE(production.url().toString(), "https://www." + bare());
        QCOMPARE(WebAddress::parse(production.text()), production); // passes its own rule
    }

    void accepted_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::newRow("trimmed") << " \t https://example.org \n" << "https://example.org" << "example.org" << -1;
        QTest::newRow("trailing slash kept") << "https://example.org/" << "https://example.org/" << "example.org" << -1;
        QTest::newRow("host case kept") << "https://Example.ORG/" << "https://Example.ORG/" << "example.org" << -1;
        QTest::newRow("https port") << "https://example.org:8443" << "https://example.org:8443" << "example.org" << 8443;
        QTest::newRow("localhost") << "http://localhost:3000" << "http://localhost:3000" << "localhost" << 3000;
        QTest::newRow("localhost no port") << "http://localhost" << "http://localhost" << "localhost" << -1;
        QTest::newRow("IPv4 loopback") << "http://127.0.0.1:8080/" << "http://127.0.0.1:8080/" << "127.0.0.1" << 8080;
        QTest::newRow("IPv6 loopback") << "http://[::1]:3000" << "http://[::1]:3000" << "::1" << 3000;
        QTest::newRow("https loopback") << "https://localhost:1" << "https://localhost:1" << "localhost" << 1;
        QTest::newRow("www host as typed") << "https://www.example.org" << "https://www.example.org" << "www.example.org" << -1;
    }

    void accepted()
    {
        QFETCH(QString, input);
        QFETCH(QString, text);
        QFETCH(QString, host);
        QFETCH(int, port);
        const std::optional<WebOrigin> origin = WebAddress::parse(input);
        QVERIFY(origin.has_value());
        QCOMPARE(origin->text(), text);
        QCOMPARE(origin->url().host(), host);
        QCOMPARE(origin->url().port(), port);
        QVERIFY(origin->url().isValid());
        QVERIFY(origin->url().userInfo().isEmpty());
        QVERIFY(!origin->url().hasQuery() && !origin->url().hasFragment());
        // Parsing what was accepted gives the same origin again.
        QCOMPARE(WebAddress::parse(origin->text()), origin);
    }

    void rejected_data()
    {
        QTest::addColumn<QString>("input");
        QTest::newRow("empty") << "";
        QTest::newRow("spaces") << "   \n ";
        QTest::newRow("path") << "https://example.org/app";
        QTest::newRow("path after port") << "http://localhost:3000/api";
        QTest::newRow("http elsewhere") << "http://example.org";
        QTest::newRow("http on a loopback-like name") << "http://localhost.example.org";
        QTest::newRow("http on another 127 address") << "http://127.0.0.2";
        QTest::newRow("http on a short 127 form") << "http://127.1:3000";
        QTest::newRow("upper-case HTTP") << "HTTP://localhost:3000";
        QTest::newRow("upper-case host on http") << "http://LOCALHOST:3000";
        QTest::newRow("user and password") << "https://user:secret@example.org";
        QTest::newRow("empty user") << "https://@example.org";
        QTest::newRow("loopback as user") << "http://localhost@example.org";
        QTest::newRow("loopback as user with port") << "http://localhost:3000@evil.example";
        QTest::newRow("query") << "https://example.org?a=1";
        QTest::newRow("empty query") << "https://example.org?";
        QTest::newRow("fragment") << "https://example.org#top";
        QTest::newRow("empty fragment") << "https://example.org/#";
        QTest::newRow("no scheme") << "example.org";
        QTest::newRow("no scheme with port") << "localhost:3000";
        QTest::newRow("ftp") << "ftp://example.org";
        QTest::newRow("javascript") << "javascript:alert(1)";
        QTest::newRow("no authority") << "https:example.org";
        QTest::newRow("no host") << "https://";
        QTest::newRow("no host, port") << "https://:443";
        QTest::newRow("no host, path") << "https:///example.org";
        QTest::newRow("space inside host") << "https://exa mple.org";
        QTest::newRow("unclosed IPv6") << "http://[::1:3000";
        QTest::newRow("bare IPv6") << "http://::1";
        QTest::newRow("backslash path") << "https://example.org\\app";
        QTest::newRow("backslash before at") << "http://localhost\\@example.org";
    }

    void rejected()
    {
        QFETCH(QString, input);
        QCOMPARE(WebAddress::parse(input), std::nullopt);
    }

    void bareDomainMeansProduction()
    {
        QCOMPARE(WebAddress::parse("https://" + bare()), WebAddress::production());
        QCOMPARE(WebAddress::parse(" https://" + bare() + "/ "), WebAddress::production());

        // A port, another case or another scheme keeps the address as typed.
        const auto withPort = WebAddress::parse("https://" + bare() + ":8443");
        QVERIFY(withPort);
        QCOMPARE(withPort->text(), "https://" + bare() + ":8443");
        const auto upper = WebAddress::parse("https://" + bare().toUpper());
        QVERIFY(upper);
        QCOMPARE(upper->text(), "https://" + bare().toUpper());
        QCOMPARE(WebAddress::parse("http://" + bare()), std::nullopt);
    }

    void appendingAddsPathComponents()
    {
        const QUrl plain = WebAddress::parse("http://localhost:3000")->url();
        const QUrl slashed = WebAddress::parse("http://localhost:3000/")->url();
        const QUrl expected(QStringLiteral("http://localhost:3000/api/companion/phrases"));
        QCOMPARE(WebAddress::appending(plain, "api/companion/phrases"), expected);
        QCOMPARE(WebAddress::appending(slashed, "api/companion/phrases"), expected);
        QCOMPARE(WebAddress::appending(WebAddress::production().url(), "sign-in").toString(),
                 WebAddress::production().url().toString() + "/sign-in");
    }
};

QTEST_GUILESS_MAIN(WebAddressTest)
#include "tst_web_address.moc"

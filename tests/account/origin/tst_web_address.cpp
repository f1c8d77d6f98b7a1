#include "account/web_address.h"

#include <QTest>

using namespace Qt::StringLiterals;

class WebAddressTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void accepted_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("text"); // what is stored and shown again
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::newRow("white space trimmed")
            << u" \t https://example.org \n"_s << u"https://example.org"_s << u"example.org"_s << -1;
        QTest::newRow("trailing slash kept")
            << u"https://example.org/"_s << u"https://example.org/"_s << u"example.org"_s << -1;
        QTest::newRow("http on localhost")
            << u"http://localhost:3000"_s << u"http://localhost:3000"_s << u"localhost"_s << 3000;
        QTest::newRow("http on the IPv6 loopback")
            << u"http://[::1]:3000"_s << u"http://[::1]:3000"_s << u"::1"_s << 3000;
        // The bare production domain, padded and with a slash, means the production origin.
        QTest::newRow("bare production domain")
            << u" https://"_s + WebAddress::bareDomain() + u"/ "_s << WebAddress::production().text()
            << WebAddress::production().url().host() << WebAddress::production().url().port();
    }

    void accepted()
    {
        QFETCH(QString, input);
        QFETCH(QString, text);
        QFETCH(QString, host);
        QFETCH(int, port);
        const std::optional<WebOrigin> origin = WebAddress::parse(input);
        QVERIFY(origin);
        QCOMPARE(origin->text(), text);
        const QUrl url = origin->url();
        QVERIFY(url.isValid());
        QCOMPARE(url.host(), host);
        QCOMPARE(url.port(), port);
        // Accepted text parses to the same origin.
        const std::optional<WebOrigin> again = WebAddress::parse(origin->text());
        QVERIFY(again);
        QCOMPARE(again->text(), origin->text());
    }

    // The learner's session cookie goes to whatever address is accepted:
    // each row is a way a careless check would let another host in.
    void rejected_data()
    {
        QTest::addColumn<QString>("input");
        QTest::newRow("blank") << u"   \n "_s;
        QTest::newRow("path") << u"https://example.org/app"_s;
        QTest::newRow("http elsewhere") << u"http://example.org"_s;
        QTest::newRow("http, localhost as a subdomain") << u"http://localhost.example.org"_s;
        QTest::newRow("http on 127.1") << u"http://127.1:3000"_s;
        QTest::newRow("user and password") << u"https://user:secret@example.org"_s;
        QTest::newRow("localhost and port as the user") << u"http://localhost:3000@evil.example"_s;
        QTest::newRow("query") << u"https://example.org?a=1"_s;
        QTest::newRow("empty query") << u"https://example.org?"_s;
        QTest::newRow("slash and empty fragment") << u"https://example.org/#"_s;
        QTest::newRow("ftp") << u"ftp://example.org"_s;
        QTest::newRow("no slashes") << u"https:example.org"_s;
        QTest::newRow("three slashes") << u"https:///example.org"_s;
        QTest::newRow("IPv6 without the closing bracket") << u"http://[::1:3000"_s;
        QTest::newRow("backslash before the user") << u"http://localhost\\@example.org"_s;
        QTest::newRow("port beyond 65535") << u"https://example.org:70000"_s;
    }

    void rejected()
    {
        QFETCH(QString, input);
        const std::optional<WebOrigin> origin = WebAddress::parse(input);
        QVERIFY2(!origin, qPrintable(origin.value_or(WebOrigin()).text()));
    }
};

QTEST_GUILESS_MAIN(WebAddressTest)
#include "tst_web_address.moc"

#include "account/web_address.h"

#include <QTest>

class WebAddressTest : public QObject {
    Q_OBJECT

private slots:
    void accepted()
    {
        const struct { const char *input, *text, *host; int port; } cases[] = {
            {" \t https://example.org \n", "https://example.org", "example.org", -1},
            {"https://example.org/", "https://example.org/", "example.org", -1}, // trailing slash kept
            {"https://Example.ORG/", "https://Example.ORG/", "example.org", -1}, // host case kept
            {"https://example.org:8443", "https://example.org:8443", "example.org", 8443},
            {"http://localhost:3000", "http://localhost:3000", "localhost", 3000},
            {"http://127.0.0.1:8080/", "http://127.0.0.1:8080/", "127.0.0.1", 8080},
            {"http://[::1]:3000", "http://[::1]:3000", "::1", 3000},
            {"https://localhost:1", "https://localhost:1", "localhost", 1}};
        for (const auto &c : cases) {
            const std::optional<WebOrigin> origin = WebAddress::parse(QString::fromUtf8(c.input));
            QVERIFY2(origin.has_value(), c.input);
            const QUrl url = origin->url();
            QCOMPARE(origin->text(), QString::fromUtf8(c.text));
            QVERIFY2(url.host() == QString::fromUtf8(c.host) && url.port() == c.port, c.input);
            QVERIFY(url.isValid() && url.userInfo().isEmpty() && !url.hasQuery() && !url.hasFragment());
            QCOMPARE(WebAddress::parse(origin->text()), origin); // accepted text parses to the same origin
        }
    }

    void rejected_data()
    {
        QTest::addColumn<QString>("input");
        for (const char *input :
             {"", "   \n ", "https://example.org/app", "http://localhost:3000/api", "http://example.org",
              "http://localhost.example.org", "http://127.0.0.2", "http://127.1:3000", "HTTP://localhost:3000",
              "http://LOCALHOST:3000", "https://user:secret@example.org", "https://@example.org",
              "http://localhost@example.org", "http://localhost:3000@evil.example", "https://example.org?a=1",
              "https://example.org?", "https://example.org#top", "https://example.org/#", "example.org",
              "localhost:3000", "ftp://example.org", "javascript:alert(1)", "https:example.org", "https://",
              "https://:443", "https:///example.org", "https://exa mple.org", "http://[::1:3000", "http://::1",
              "https://example.org\\app", "http://localhost\\@example.org"})
            QTest::addRow("[%s]", input) << QString::fromUtf8(input);
    }

    void rejected()
    {
        QFETCH(QString, input);
        QCOMPARE(WebAddress::parse(input), std::nullopt);
    }

    void bareDomainMeansProductionAndPathsAppend()
    {
        const WebOrigin &production = WebAddress::production();
        const QString bare = WebAddress::bareDomain();
        for (const QString &input : {production.text(), "https://" + bare, " https://" + bare + "/ "})
            QCOMPARE(WebAddress::parse(input), production);
        // A port, another case or another scheme keeps the address as typed.
        QCOMPARE(WebAddress::parse("https://" + bare + ":8443").value().text(), "https://" + bare + ":8443");
        QCOMPARE(WebAddress::parse("https://" + bare.toUpper()).value().text(), "https://" + bare.toUpper());
        QCOMPARE(WebAddress::parse("http://" + bare), std::nullopt);

        // Paths are appended with one slash, whether the origin ends in one or not.
        const QUrl expected(QStringLiteral("http://localhost:3000/api/companion/phrases"));
        for (const char *origin : {"http://localhost:3000", "http://localhost:3000/"})
            QCOMPARE(WebAddress::appending(WebAddress::parse(origin).value().url(), "api/companion/phrases"), expected);
        QCOMPARE(WebAddress::appending(WebAddress::production().url(), "sign-in").toString(),
                 WebAddress::production().url().toString() + "/sign-in");
    }
};

QTEST_GUILESS_MAIN(WebAddressTest)
#include "tst_web_address.moc"

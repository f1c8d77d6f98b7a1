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
            {"http://[::1]:3000", "http://[::1]:3000", "::1", 3000}};
        for (const auto &c : cases) {
            const std::optional<WebOrigin> origin = WebAddress::parse(QString::fromUtf8(c.input));
            QVERIFY2(origin.has_value(), c.input);
            const QUrl url = origin->url();
            QCOMPARE(origin->text(), QString::fromUtf8(c.text));
            QVERIFY2(url.host() == QString::fromUtf8(c.host) && url.port() == c.port, c.input);
            QVERIFY(url.isValid() && url.userInfo().isEmpty() && !url.hasQuery() && !url.hasFragment());
            QCOMPARE(WebAddress::parse(origin->text()), origin); // accepted text parses to the same origin
        }
        // The bare production domain, with or without a slash, means the production origin.
        for (const QString &input : {"https://" + WebAddress::bareDomain(), " https://" + WebAddress::bareDomain() + "/ "})
            QCOMPARE(WebAddress::parse(input), WebAddress::production());
    }

    void rejected()
    {
        for (const char *input :
             {"", "   \n ", "https://example.org/app", "http://localhost:3000/api", "http://example.org",
              "http://localhost.example.org", "http://127.0.0.2", "http://127.1:3000", "HTTP://localhost:3000",
              "http://LOCALHOST:3000", "https://user:secret@example.org", "https://@example.org",
              "http://localhost@example.org", "http://localhost:3000@evil.example", "https://example.org?a=1",
              "https://example.org?", "https://example.org#top", "https://example.org/#", "example.org",
              "localhost:3000", "ftp://example.org", "javascript:alert(1)", "https:example.org", "https://",
              "https://:443", "https:///example.org", "https://exa mple.org", "http://[::1:3000", "http://::1",
              "https://example.org\\app", "http://localhost\\@example.org"})
            QVERIFY2(!WebAddress::parse(QString::fromUtf8(input)), input);
    }
};

QTEST_GUILESS_MAIN(WebAddressTest)
#include "tst_web_address.moc"

// The Debian package made from this build tree, unpacked into a scratch folder: what it installs, what it
// depends on, the example settings it ships, and the installed program started to its login window.
//
// The program is started on a virtual X server (Xvfb) rather than on the offscreen platform: only a real
// display lets a second process see that a window was mapped and send it a key. The login window is closed
// with Esc, so a clean exit also shows that the window took input.
#include "database/ConnectionParams.h"
#include "database/Settings.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

namespace {
struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

Run run(const QString& program, const QStringList& arguments,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    Run result;
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) {
        result.err = program + QStringLiteral(": ") + process.errorString();
        return result;
    }
    result.exitCode = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// The effective value of every setting, so that two files can be told apart by what the program does with
// them rather than by their text.
QStringList effectiveSettings(const QString& iniFile)
{
    const Settings s = Settings::loadFrom(iniFile);
    const ConnectionParams c = ConnectionParams::fromSettings(s);
    return { c.host, QString::number(c.port), c.socket, c.database, c.user, c.password,
        QString::number(c.connectTimeoutSeconds), QString::number(c.readTimeoutSeconds),
        QString::number(int(c.tlsMode)), c.tlsCaFile, s.echoHost, s.portalHost,
        QString::number(s.xmlSavePauseMs), QString::number(s.portalWaitSeconds), s.portalCertificateFile,
        s.reportLogoFile, s.reportVendorLines.join(QLatin1Char('|')), s.trustedRootsFolder };
}

// "name (>= 1.2)" -> name, operator, version.
struct Dependency
{
    QString name;
    QString relation;
    QString version;
};

Dependency parseDependency(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^\s*([a-z0-9][a-z0-9+.-]*)(?::[a-z0-9-]+)?\s*(?:\(\s*([<>=]+)\s*([^)\s]+)\s*\))?\s*$)"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return {};
    return { m.captured(1), m.captured(2), m.captured(3) };
}

bool isInstalled(const Dependency& dependency)
{
    const Run query = run(QStringLiteral("dpkg-query"),
        { QStringLiteral("-W"), QStringLiteral("-f=${Status}|${Version}"), dependency.name });
    const QStringList fields = query.out.split(QLatin1Char('|'));
    if (query.exitCode != 0 || fields.size() != 2 || !fields[0].endsWith(QLatin1String(" installed")))
        return false;
    if (dependency.relation.isEmpty())
        return true;
    const QString relation = dependency.relation == QLatin1String(">=") ? QStringLiteral("ge")
        : dependency.relation == QLatin1String("<=")                    ? QStringLiteral("le")
        : dependency.relation == QLatin1String(">>")                    ? QStringLiteral("gt")
        : dependency.relation == QLatin1String("<<")                    ? QStringLiteral("lt")
                                                                        : QStringLiteral("eq");
    return run(QStringLiteral("dpkg"),
               { QStringLiteral("--compare-versions"), fields[1], relation, dependency.version })
               .exitCode
        == 0;
}

// The package that owns a file; a library found under /lib may be recorded by dpkg under /usr/lib, and the
// other way round.
QString owningPackage(const QString& path)
{
    QStringList candidates { path };
    if (path.startsWith(QLatin1String("/usr/")))
        candidates << path.mid(4);
    else
        candidates << QStringLiteral("/usr") + path;
    for (const QString& candidate : candidates) {
        const Run search = run(QStringLiteral("dpkg-query"), { QStringLiteral("-S"), candidate });
        if (search.exitCode == 0)
            return search.out.section(QLatin1Char(':'), 0, 0).trimmed();
    }
    return {};
}
}

class TestPackage : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_scratch;
    QString m_deb;
    QString m_root; // where the package was unpacked: its usr/ lies below

    QString installed(const QString& path) const { return m_root + QLatin1Char('/') + path; }
    static QString desktopEntry() { return QStringLiteral("usr/share/applications/%1.desktop").arg(appId()); }
    static QString metainfo() { return QStringLiteral("usr/share/metainfo/%1.metainfo.xml").arg(appId()); }
    static QString appId() { return QStringLiteral("br.com.quelbor.PortalContador"); }
    QString exampleSettings() const
    {
        return installed(QStringLiteral("usr/share/doc/quelbor/quelbor.ini.example"));
    }

    QStringList dependencies() const
    {
        const Run field
            = run(QStringLiteral("dpkg-deb"), { QStringLiteral("-f"), m_deb, QStringLiteral("Depends") });
        return field.out.split(QLatin1Char(','), Qt::SkipEmptyParts);
    }

    QString findWindow(const QString& display) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display);
        const Run search = run(QStringLiteral("xdotool"),
            { QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--classname"),
                QStringLiteral("^quelbor$") },
            environment);
        return search.exitCode == 0 ? search.out.section(QLatin1Char('\n'), 0, 0).trimmed() : QString();
    }

private slots:
    void initTestCase()
    {
        const QString folder = qEnvironmentVariable("QUELBOR_PACKAGE_FOLDER");
        QVERIFY2(!folder.isEmpty(), "QUELBOR_PACKAGE_FOLDER is not set: run through ctest");
        const QStringList debs = QDir(folder).entryList({ QStringLiteral("*.deb") }, QDir::Files);
        QVERIFY2(debs.size() == 1,
            qPrintable(QStringLiteral("expected one .deb in %1, found: %2")
                           .arg(folder, debs.join(QLatin1Char(' ')))));
        m_deb = QDir(folder).filePath(debs.first());

        // The settings checks compare files only: a password from the environment would hide the file's.
        qunsetenv("QUELBOR_DB_PASSWORD");
        QVERIFY(m_scratch.isValid());
        m_root = m_scratch.filePath(QStringLiteral("root"));
        const Run extract = run(QStringLiteral("dpkg-deb"), { QStringLiteral("-x"), m_deb, m_root });
        QVERIFY2(extract.exitCode == 0, qPrintable(extract.err));
    }

    void holdsItsFiles_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("programa") << "usr/bin/quelbor";
        QTest::newRow("atalho") << desktopEntry();
        QTest::newRow("descrição para os catálogos") << metainfo();
        QTest::newRow("manual") << "usr/share/man/man1/quelbor.1.gz";
        QTest::newRow("histórico do pacote") << "usr/share/doc/quelbor/changelog.Debian.gz";
        QTest::newRow("ícone vetorial") << "usr/share/icons/hicolor/scalable/apps/quelbor.svg";
        QTest::newRow("configuração de exemplo") << "usr/share/doc/quelbor/quelbor.ini.example";
        QTest::newRow("leia-me") << "usr/share/doc/quelbor/README.md";
        QTest::newRow("índices do portal") << "usr/share/doc/quelbor/indexes.sql";
        QTest::newRow("direitos") << "usr/share/doc/quelbor/copyright";
    }

    void holdsItsFiles()
    {
        QFETCH(QString, path);
        const QFileInfo file(installed(path));
        QVERIFY2(file.isFile() && file.size() > 0, qPrintable(path));
        if (path.startsWith(QLatin1String("usr/bin/")))
            QVERIFY(file.isExecutable());
    }

    void installsNothingElse()
    {
        // Tests, benchmarks and static libraries have no place on an office's machine.
        QDirIterator it(m_root, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = QDir(m_root).relativeFilePath(it.next());
            QVERIFY2(path == QLatin1String("usr/bin/quelbor") || path.startsWith(QLatin1String("usr/share/")),
                qPrintable(path));
        }
    }

    void pngIconsHaveTheirFoldersSize_data()
    {
        QTest::addColumn<int>("size");
        for (int size : { 16, 22, 24, 32, 48, 64, 128, 256 })
            QTest::newRow(qPrintable(QStringLiteral("%1x%1").arg(size))) << size;
    }

    void pngIconsHaveTheirFoldersSize()
    {
        QFETCH(int, size);
        const QImage icon(
            installed(QStringLiteral("usr/share/icons/hicolor/%1x%1/apps/quelbor.png").arg(size)));
        QVERIFY(!icon.isNull());
        QCOMPARE(icon.size(), QSize(size, size));
        QVERIFY(icon.hasAlphaChannel());
    }

    void scalableIconIsAnSvgDocument()
    {
        QFile file(installed(QStringLiteral("usr/share/icons/hicolor/scalable/apps/quelbor.svg")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&file);
        QVERIFY(xml.readNextStartElement());
        QCOMPARE(xml.name(), QLatin1String("svg"));
        while (!xml.atEnd())
            xml.readNext();
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    }

    void desktopEntryStartsTheInstalledProgram()
    {
        QFile file(installed(desktopEntry()));
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        QHash<QString, QString> entry;
        for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
            if (line.contains(QLatin1Char('=')) && !line.startsWith(QLatin1Char('#')))
                entry.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
        }
        QCOMPARE(entry.value(QStringLiteral("Type")), QStringLiteral("Application"));
        QVERIFY(!entry.value(QStringLiteral("Name")).isEmpty());
        QVERIFY(!entry.value(QStringLiteral("Comment")).isEmpty());
        const QStringList categories = entry.value(QStringLiteral("Categories")).split(QLatin1Char(';'));
        QVERIFY(categories.contains(QStringLiteral("Office")));
        QVERIFY(categories.contains(QStringLiteral("Finance")));

        // The menu finds the program on the PATH and the icon in the theme under the entry's names.
        const QString program = entry.value(QStringLiteral("Exec")).section(QLatin1Char(' '), 0, 0);
        QVERIFY(QFileInfo(installed(QStringLiteral("usr/bin/") + program)).isExecutable());
        const QString icon = entry.value(QStringLiteral("Icon"));
        QVERIFY(QFileInfo::exists(
            installed(QStringLiteral("usr/share/icons/hicolor/scalable/apps/%1.svg").arg(icon))));
        QVERIFY(QFileInfo::exists(
            installed(QStringLiteral("usr/share/icons/hicolor/48x48/apps/%1.png").arg(icon))));
    }

    void debianToolsAcceptTheFiles_data()
    {
        // The menus, the software catalogues and Debian's policy each have their checker; what they refuse a
        // desktop or a catalogue may drop without a word.
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("file");
        QTest::newRow("atalho") << "desktop-file-validate" << QStringList() << desktopEntry();
        QTest::newRow("metainfo") << "appstreamcli"
                                  << QStringList { QStringLiteral("validate"), QStringLiteral("--no-net") }
                                  << metainfo();
    }

    void debianToolsAcceptTheFiles()
    {
        QFETCH(QString, tool);
        QFETCH(QStringList, arguments);
        QFETCH(QString, file);
        const Run check = run(tool, arguments << installed(file));
        QVERIFY2(check.exitCode == 0, qPrintable(tool + QLatin1Char('\n') + check.out + check.err));
    }

    void lintianFindsNoError()
    {
        // Warnings are shown in the log; an error is a package Debian's policy refuses.
        const Run lintian
            = run(QStringLiteral("lintian"), { QStringLiteral("--fail-on"), QStringLiteral("error"), m_deb });
        QVERIFY2(lintian.exitCode != -1, qPrintable(lintian.err));
        static const QRegularExpression tagLine(
            QStringLiteral(R"(^[EW]: .*$)"), QRegularExpression::MultilineOption);
        QStringList errors;
        for (auto it = tagLine.globalMatch(lintian.out); it.hasNext();) {
            const QString line = it.next().captured(0);
            if (line.startsWith(QLatin1String("E:")))
                errors << line;
            else
                qInfo("lintian: %s", qPrintable(line));
        }
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
        QVERIFY2(lintian.exitCode == 0, qPrintable(lintian.out + lintian.err));
    }

    void metainfoLaunchesTheDesktopEntryAndShowsARealScreenshot()
    {
        QFile file(installed(metainfo()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&file);
        QString id;
        QString launchable;
        QList<QPair<QString, QSize>> images;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == QLatin1String("id"))
                id = xml.readElementText();
            else if (xml.name() == QLatin1String("launchable"))
                launchable = xml.readElementText();
            else if (xml.name() == QLatin1String("image")) {
                const QSize size(xml.attributes().value(QLatin1String("width")).toInt(),
                    xml.attributes().value(QLatin1String("height")).toInt());
                images.append({ xml.readElementText().trimmed(), size });
            }
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));

        // The catalogue starts the program through the menu's entry, which must be this package's.
        QCOMPARE(id, appId());
        QCOMPARE(launchable, id + QStringLiteral(".desktop"));
        QVERIFY(QFileInfo::exists(installed(QStringLiteral("usr/share/applications/") + launchable)));

        // Each screenshot is published from data/screenshots/ of the sources, as large as it says it is.
        QVERIFY(!images.isEmpty());
        const QString screenshots
            = qEnvironmentVariable("QUELBOR_SOURCE_DIR") + QStringLiteral("/data/screenshots/");
        for (const auto& [url, size] : images) {
            QVERIFY2(url.startsWith(QLatin1String("https://")), qPrintable(url));
            const QImage image(screenshots + url.section(QLatin1Char('/'), -1));
            QVERIFY2(!image.isNull(), qPrintable(url));
            QCOMPARE(image.size(), size);
        }
    }

    void dependenciesAreInstalledHere()
    {
        // This machine runs the program, so every dependency the package states must be met here: a
        // misspelt package or a version no Debian 12 has would make the package uninstallable.
        const QStringList groups = dependencies();
        QVERIFY(!groups.isEmpty());
        for (const QString& group : groups) {
            bool met = false;
            for (const QString& alternative : group.split(QLatin1Char('|'))) {
                const Dependency dependency = parseDependency(alternative);
                QVERIFY2(!dependency.name.isEmpty(), qPrintable(alternative));
                met = met || isInstalled(dependency);
            }
            QVERIFY2(met, qPrintable(group.trimmed()));
        }
    }

    void dependsOnWhatTheProgramLoads_data()
    {
        QTest::addColumn<QString>("package");
        // Loaded at run time rather than linked, so no library scan finds them.
        QTest::newRow("processo do navegador") << "libqt6webenginecore6-bin";
        QTest::newRow("textos do Qt em português") << "qt6-translations-l10n";
        QTest::newRow("fontes Liberation") << "fonts-liberation2";
        // Linked: the database client and the browser widgets.
        QTest::newRow("cliente MariaDB") << "libmariadb3";
        QTest::newRow("navegador") << "libqt6webenginewidgets6";
    }

    void dependsOnWhatTheProgramLoads()
    {
        QFETCH(QString, package);
        QStringList names;
        for (const QString& group : dependencies())
            for (const QString& alternative : group.split(QLatin1Char('|')))
                names << parseDependency(alternative).name;
        QVERIFY2(names.contains(package), qPrintable(names.join(QStringLiteral(", "))));
    }

    void everyLinkedLibraryComesFromADependency()
    {
        QStringList names;
        for (const QString& group : dependencies())
            for (const QString& alternative : group.split(QLatin1Char('|')))
                names << parseDependency(alternative).name;

        const QString program = installed(QStringLiteral("usr/bin/quelbor"));
        const Run needed = run(QStringLiteral("objdump"), { QStringLiteral("-p"), program });
        QCOMPARE(needed.exitCode, 0);
        const Run resolved = run(QStringLiteral("ldd"), { program });
        QCOMPARE(resolved.exitCode, 0);
        QVERIFY2(!resolved.out.contains(QLatin1String("not found")), qPrintable(resolved.out));

        static const QRegularExpression neededLine(
            QStringLiteral(R"(^\s*NEEDED\s+(\S+)\s*$)"), QRegularExpression::MultilineOption);
        int libraries = 0;
        for (auto it = neededLine.globalMatch(needed.out); it.hasNext(); ++libraries) {
            const QString library = it.next().captured(1);
            const QRegularExpression location(
                QStringLiteral(R"(^\s*%1 => (\S+))").arg(QRegularExpression::escape(library)),
                QRegularExpression::MultilineOption);
            // The dynamic loader, when the program names it, is listed by its path alone.
            const QRegularExpression loader(
                QStringLiteral(R"(^\s*(/\S*/%1)\s)").arg(QRegularExpression::escape(library)),
                QRegularExpression::MultilineOption);
            QString path = location.match(resolved.out).captured(1);
            if (path.isEmpty())
                path = loader.match(resolved.out).captured(1);
            QVERIFY2(!path.isEmpty(), qPrintable(library));
            const QString owner = owningPackage(path);
            QVERIFY2(!owner.isEmpty(), qPrintable(path));
            QVERIFY2(names.contains(owner),
                qPrintable(QStringLiteral("%1 (%2) is not a dependency").arg(owner, library)));
        }
        QVERIFY(libraries > 0);
    }

    void exampleSettingsGiveTheDefaults()
    {
        // An office that copies the example and fills in only the account gets what the program does
        // without a file: the example documents the real defaults.
        QVERIFY(QFileInfo::exists(exampleSettings()));
        QCOMPARE(effectiveSettings(exampleSettings()),
            effectiveSettings(m_scratch.filePath(QStringLiteral("none.ini"))));
    }

    void exampleSettingsNameKeysTheProgramReads_data()
    {
        // Every key the example shows, set or commented out, with its section.
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QFile file(exampleSettings());
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        static const QRegularExpression sectionLine(QStringLiteral(R"(^\[(\w+)\]\s*$)"));
        static const QRegularExpression keyLine(QStringLiteral(R"(^;?(\w+)=)"));
        QString section;
        for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
            if (const auto m = sectionLine.match(line); m.hasMatch())
                section = m.captured(1);
            else if (const auto k = keyLine.match(line); k.hasMatch() && !section.isEmpty())
                QTest::newRow(qPrintable(section + QLatin1Char('/') + k.captured(1)))
                    << section << k.captured(1);
        }
    }

    void exampleSettingsNameKeysTheProgramReads()
    {
        // A key the program does not know would be ignored without a word: the office would believe it set.
        QFETCH(QString, section);
        QFETCH(QString, key);
        const QString ini = m_scratch.filePath(QStringLiteral("one-key.ini"));
        QFile file(ini);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text));
        file.write(QStringLiteral("[%1]\n%2=7\n").arg(section, key).toUtf8());
        file.close();
        QVERIFY(effectiveSettings(ini) != effectiveSettings(m_scratch.filePath(QStringLiteral("none.ini"))));
    }

    void installedProgramShowsTheLoginWindow()
    {
        for (const char* tool : { "Xvfb", "xdotool" })
            QVERIFY2(!QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty(),
                qPrintable(QStringLiteral("%1 is missing: run scripts/bootstrap").arg(QLatin1String(tool))));

        // -displayfd picks a free display and writes its number once the server accepts connections;
        // -noreset keeps the server from starting over (and refusing clients meanwhile) whenever its last
        // client leaves, as the probe below does just before the program connects.
        QProcess xserver;
        xserver.start(QStringLiteral("Xvfb"),
            { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-screen"),
                QStringLiteral("0"), QStringLiteral("1024x768x24") });
        QVERIFY2(xserver.waitForStarted(), qPrintable(xserver.errorString()));
        QTRY_VERIFY_WITH_TIMEOUT(xserver.canReadLine() || xserver.state() == QProcess::NotRunning, 30000);
        const QString display = QLatin1Char(':') + QString::fromLatin1(xserver.readLine()).trimmed();
        QVERIFY2(display.size() > 1, qPrintable(QString::fromUtf8(xserver.readAllStandardError())));

        // The office's set-up: the example copied to the settings location of a user of its own, readable by
        // that user only.
        const QString home = m_scratch.filePath(QStringLiteral("home"));
        const QString runtime = m_scratch.filePath(QStringLiteral("runtime"));
        QVERIFY(QDir().mkpath(home + QStringLiteral("/.config/quelbor")));
        QVERIFY(QDir().mkpath(runtime));
        QFile::setPermissions(
            runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QString settings = home + QStringLiteral("/.config/quelbor/quelbor.ini");
        QVERIFY(QFile::copy(exampleSettings(), settings));
        QVERIFY(QFile::setPermissions(settings, QFileDevice::ReadOwner | QFileDevice::WriteOwner));

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : { "QUELBOR_CONFIG", "QUELBOR_DB_PASSWORD", "XDG_CONFIG_HOME",
                 "WAYLAND_DISPLAY", "QT_PLUGIN_PATH", "LD_LIBRARY_PATH" })
            environment.remove(QLatin1String(name));
        environment.insert(QStringLiteral("DISPLAY"), display);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);

        QProcessEnvironment xdotool = QProcessEnvironment::systemEnvironment();
        xdotool.insert(QStringLiteral("DISPLAY"), display);
        // The display must take a client before the program comes.
        QTRY_VERIFY2_WITH_TIMEOUT(
            run(QStringLiteral("xdotool"), { QStringLiteral("getdisplaygeometry") }, xdotool).exitCode == 0,
            qPrintable(QStringLiteral("Xvfb on %1 takes no client: %2")
                           .arg(display, QString::fromUtf8(xserver.readAllStandardError()))),
            30000);

        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(installed(QStringLiteral("usr/bin/quelbor")), {});
        QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));

        QString window;
        QTRY_VERIFY_WITH_TIMEOUT(
            !(window = findWindow(display)).isEmpty() || program.state() == QProcess::NotRunning, 60000);
        QVERIFY2(program.state() == QProcess::Running,
            qPrintable(QStringLiteral("the program ended (%1) before showing a window: %2\nXvfb: %3 (%4)")
                           .arg(program.exitCode())
                           .arg(QString::fromUtf8(program.readAllStandardError()),
                               QString::fromUtf8(xserver.readAllStandardError()),
                               xserver.state() == QProcess::Running ? QStringLiteral("running")
                                                                    : QStringLiteral("ended"))));

        // The only window the program shows before a login is the login window.
        const Run name = run(QStringLiteral("xdotool"), { QStringLiteral("getwindowname"), window }, xdotool);
        QCOMPARE(name.out.trimmed(), QStringLiteral("Quelbor - System Login"));

        // Esc in the login window ends the run without a main window, and without a failure.
        QCOMPARE(run(QStringLiteral("xdotool"),
                     { QStringLiteral("windowfocus"), QStringLiteral("--sync"), window }, xdotool)
                     .exitCode,
            0);
        QCOMPARE(run(QStringLiteral("xdotool"), { QStringLiteral("key"), QStringLiteral("Escape") }, xdotool)
                     .exitCode,
            0);
        QTRY_VERIFY_WITH_TIMEOUT(program.state() == QProcess::NotRunning, 30000);
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QVERIFY2(program.exitCode() == 0, qPrintable(QString::fromUtf8(program.readAllStandardError())));

        xserver.terminate();
        QVERIFY(xserver.waitForFinished(30000));
    }
};

QTEST_MAIN(TestPackage)
#include "tst_package.moc"

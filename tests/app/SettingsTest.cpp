#include "app/Settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <map>

#include "catalogue/CatalogueFixture.h"
#include "clock/NtpServers.h"
#include "define/KestrinTree.h"
#include "platform/BuildNumber.h"
#include "platform/Dialogs.h"
#include "platform/Shell.h"
#include "platform/VRegEx.h"
#include "support/TempEnvironment.h"

namespace kestrin {
namespace {

using test::TempEnvironment;

// The values directly under the settings key, by name.
std::map<std::string, RegistryData> storedValues() {
    TVRegEx reg;
    reg.OpenRenvaneKey();
    std::map<std::string, RegistryData> values;
    for (RegistryValue& value : reg.Store().values(reg.CurrentPath()))
        values.emplace(value.name, std::move(value.data));
    return values;
}

// Every field away from its default.
Settings changedSettings() {
    Settings s;
    s.windowLeft = -20;
    s.windowTop = 300;
    s.ringSound = false;
    s.authorColumns = {1, 2};
    s.defineColumns = {3, 4, 5};
    s.updateColumns = {6, 7, 8, 9, 10};
    s.useProxy = true;
    s.proxyAddress = "proxy.example";
    s.proxyPort = "8080";
    s.useAuthenticate = true;
    s.userID = "ユーザ";
    s.password = "p@ss word~";
    s.disableProxyCache = true;
    s.checkReflect = false;
    s.autoComplete = false;
    s.noAVI = true;
    s.restrainError = true;
    s.confirmAutoCheck = false;
    s.welcome = {.enabled = true, .checked = false};
    s.hideDefineFolder = true;
    s.ntpServer = "ntp.example";
    s.ntpTimeOut = 1500;
    s.ntpIgnoreError = 0;
    s.ntpAutoSync = true;
    return s;
}

TEST(Settings, EveryValueSurvivesASaveAndALoadUnderItsNameAndType) {
    TempEnvironment environment;
    ScriptedDialogs dialogs;
    ScopedDialogs scoped(dialogs);
    const Settings saved = changedSettings();
    saveSettings(saved);
    EXPECT_EQ(loadSettings(), saved);
    EXPECT_TRUE(dialogs.shown().empty());

    const std::map<std::string, RegistryType> expected{
        {"WindowLeft", RegistryType::Integer},      {"WindowTop", RegistryType::Integer},
        {"RingSound", RegistryType::Integer},       {"AuthorColumn0", RegistryType::Integer},
        {"AuthorColumn1", RegistryType::Integer},   {"DefineColumn0", RegistryType::Integer},
        {"DefineColumn1", RegistryType::Integer},   {"DefineColumn2", RegistryType::Integer},
        {"Column0", RegistryType::Integer},         {"Column1", RegistryType::Integer},
        {"Column2", RegistryType::Integer},         {"Column3", RegistryType::Integer},
        {"Column4", RegistryType::Integer},         {"UseProxy", RegistryType::Integer},
        {"ProxyAddress", RegistryType::String},     {"ProxyPort", RegistryType::Integer},
        {"UseAuthenticate", RegistryType::Integer}, {"UserID", RegistryType::String},
        {"Password", RegistryType::String},         {"DisableProxyCache", RegistryType::Integer},
        {"CheckReflect", RegistryType::Integer},    {"AutoComplete", RegistryType::Integer},
        {"NoAVI", RegistryType::Integer},           {"RestrainError", RegistryType::Integer},
        {"Welcome", RegistryType::Integer},         {"ConfirmAutoCheck", RegistryType::Integer},
        {"NTPServer", RegistryType::String},        {"NTPTimeOut", RegistryType::Integer},
        {"NTPIgnoreError", RegistryType::Integer},  {"NTPAutoSync", RegistryType::Integer},
    };
    const auto stored = storedValues();
    std::map<std::string, RegistryType> types;
    for (const auto& [name, data] : stored)
        types.emplace(name, typeOf(data));
    EXPECT_EQ(types, expected);
    EXPECT_EQ(stored.at("RingSound"), RegistryData(0u));
    EXPECT_EQ(stored.at("UseProxy"), RegistryData(1u));
    EXPECT_EQ(stored.at("WindowLeft"), RegistryData(static_cast<std::uint32_t>(-20)));
    EXPECT_EQ(stored.at("Welcome"), RegistryData(static_cast<std::uint32_t>(GetOwnBuild())));
    EXPECT_NE(stored.at("Password"), RegistryData(saved.password));  // scrambled
}

TEST(Settings, AnEmptyStoreGivesTheDefaults) {
    TempEnvironment environment;
    Settings loaded = loadSettings();
    const auto& servers = ntpServerList();
    EXPECT_NE(std::find(servers.begin(), servers.end(), loaded.ntpServer), servers.end());
    loaded.ntpServer.clear();
    EXPECT_EQ(loaded, Settings{});
    // The welcome wizard shows, its check box stays disabled.
    EXPECT_EQ(loaded.welcome, (WelcomeCheck{.enabled = false, .checked = true}));
    EXPECT_EQ(loaded.proxyPort, "0");
    EXPECT_TRUE(storedValues().empty());  // loading writes nothing

    // What was never stored and has no control value yet stays missing when saved.
    saveSettings(loaded);
    const auto stored = storedValues();
    for (const char* missing : {"WindowLeft", "WindowTop", "Welcome", "ExtList", "KestrinPath"})
        EXPECT_EQ(stored.count(missing), 0u) << missing;
    EXPECT_EQ(stored.count("NTPServer"), 1u);
}

TEST(Settings, TheClockValuesAreReadOnlyWithAStoredServer) {
    TempEnvironment environment;
    test::setInteger("", "NTPTimeOut", 100);
    test::setInteger("", "NTPAutoSync", 1);
    Settings loaded = loadSettings();
    EXPECT_EQ(loaded.ntpTimeOut, 750);
    EXPECT_EQ(loaded.ntpIgnoreError, 200);
    EXPECT_FALSE(loaded.ntpAutoSync);

    test::setString("", "NTPServer", "");
    loaded = loadSettings();
    EXPECT_EQ(loaded.ntpServer, "");
    EXPECT_EQ(loaded.ntpTimeOut, 100);
    EXPECT_TRUE(loaded.ntpAutoSync);
}

TEST(Settings, AValueOfTheWrongTypeRaises) {
    struct Case {
        const char* name;
        bool storedAsText;  // else as an integer
    };
    for (const Case& c :
         {Case{"RingSound", true}, Case{"WindowLeft", true}, Case{"Column4", true},
          Case{"ProxyPort", true}, Case{"Welcome", true}, Case{"ProxyAddress", false},
          Case{"Password", false}, Case{"ExtList", false}, Case{"NTPServer", false}}) {
        TempEnvironment environment;
        if (c.storedAsText) {
            test::setString("", c.name, "1");
        } else {
            test::setInteger("", c.name, 1);
        }
        EXPECT_THROW(loadSettings(), ERegistryException) << c.name;
    }
}

TEST(Settings, ARefusedPasswordChangesNothing) {
    TempEnvironment environment;
    ScriptedDialogs dialogs;
    ScopedDialogs scoped(dialogs);
    saveSettings(Settings{});
    const auto before = storedValues();

    for (const char* refused : {"日本語", "tab\there", "12345678901234567890123"}) {
        Settings changed = changedSettings();
        changed.password = refused;
        changed.proxyPort = "port";  // would be told, were anything saved
        EXPECT_THROW(saveSettings(changed), std::invalid_argument) << refused;
        EXPECT_EQ(storedValues(), before) << refused;
    }
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST(Settings, APortThatIsNoNumberIsSavedAsZeroAndTold) {
    struct Case {
        const char* text;
        std::uint32_t stored;
        bool told;
    };
    for (const Case& c :
         {Case{"", 0, false}, Case{"8080", 8080, false}, Case{"0080", 80, false},
          Case{"99999999999", 0, true}, Case{"80a", 0, true}, Case{"-1", 0, true}}) {
        TempEnvironment environment;
        ScriptedDialogs dialogs;
        ScopedDialogs scoped(dialogs);
        Settings settings;
        settings.proxyPort = c.text;
        saveSettings(settings);
        EXPECT_EQ(storedValues().at("ProxyPort"), RegistryData(c.stored)) << c.text;
        EXPECT_EQ(loadSettings().proxyPort, std::to_string(c.stored)) << c.text;
        ASSERT_EQ(dialogs.shown().size(), c.told ? 1u : 0u) << c.text;
        if (c.told) {
            EXPECT_EQ(dialogs.shown()[0].text,
                      "プロキシサーバのポートの番号が不正です\r\n修正しておいてください");
            EXPECT_EQ(dialogs.shown()[0].caption, "プロキシポート番号エラー");
            EXPECT_EQ(dialogs.shown()[0].icon, DialogIcon::Error);
        }
    }
}

TEST(Settings, WithoutAnAddressTheBrowsersProxyIsTaken) {
    TempEnvironment environment;
    setenv("http_proxy", "http://user:secret@cache.example:3128/", 1);
    Settings loaded = loadSettings();
    EXPECT_EQ(loaded.proxyAddress, "cache.example");
    EXPECT_EQ(loaded.proxyPort, "3128");
    EXPECT_TRUE(loaded.useProxy);
    EXPECT_TRUE(loaded.proxyFromBrowser);
    EXPECT_EQ(loaded.userID, "");  // authentication is never taken over

    test::setString("", "ProxyAddress", "own.example");
    loaded = loadSettings();
    EXPECT_EQ(loaded.proxyAddress, "own.example");
    EXPECT_EQ(loaded.proxyPort, "0");
    EXPECT_FALSE(loaded.useProxy);
    EXPECT_FALSE(loaded.proxyFromBrowser);
}

TEST(Settings, TheWelcomeCheckBoxFollowsTheStoredValueAndTheWizard) {
    const int build = GetOwnBuild();
    struct Case {
        std::optional<int> stored;
        bool accepted, dontShowAgain;
        WelcomeCheck afterWizard;
        std::optional<int> storedAtOnce, storedOnSave;
    };
    const Case cases[] = {
        {std::nullopt, true, true, {true, false}, build, build},
        {std::nullopt, true, false, {false, true}, std::nullopt, std::nullopt},
        {std::nullopt, false, true, {false, false}, std::nullopt, std::nullopt},
        {0, false, false, {true, true}, 0, 0},
        {0, false, true, {true, false}, 0, build},
        {0, true, true, {true, false}, build, build},
    };
    for (const Case& c : cases) {
        TempEnvironment environment;
        ScriptedDialogs dialogs;
        ScopedDialogs scoped(dialogs);
        if (c.stored) test::setInteger("", "Welcome", *c.stored);
        Settings settings = loadSettings();
        ASSERT_TRUE(settings.welcome.checked);  // the wizard shows
        EXPECT_EQ(settings.welcome.enabled, c.stored.has_value());

        welcomeWizardClosed(settings, c.accepted, c.dontShowAgain);
        const std::string row = std::to_string(c.stored.value_or(-1)) + " " +
                                std::to_string(c.accepted) + std::to_string(c.dontShowAgain);
        EXPECT_EQ(settings.welcome, c.afterWizard) << row;
        EXPECT_EQ(test::integerAt("", "Welcome"), c.storedAtOnce) << row;
        saveSettings(settings);
        EXPECT_EQ(test::integerAt("", "Welcome"), c.storedOnSave) << row;
    }

    TempEnvironment environment;
    test::setInteger("", "Welcome", 360);
    EXPECT_EQ(loadSettings().welcome, (WelcomeCheck{.enabled = true, .checked = false}));
}

TEST(Settings, TheDefineFolderIsHiddenAndShownAgainBesideTheStore) {
    TempEnvironment environment;
    ScriptedDialogs dialogs;
    ScopedDialogs scoped(dialogs);
    const auto root = environment.favorites() / kDefineRootName;
    Settings settings = loadSettings();
    ASSERT_FALSE(settings.hideDefineFolder);

    settings.hideDefineFolder = true;
    saveSettings(settings);
    EXPECT_TRUE(isHiddenFolder(root));
    EXPECT_EQ(storedValues().count("hideDefineFolder"), 0u);
    EXPECT_TRUE(loadSettings().hideDefineFolder);

    settings.hideDefineFolder = false;
    saveSettings(settings);
    EXPECT_FALSE(isHiddenFolder(root));
    EXPECT_TRUE(std::filesystem::exists(root));  // shown again, not removed
}

TEST(Settings, TheExtensionListIsSavedOnItsOwn) {
    TempEnvironment environment;
    ScriptedDialogs dialogs;
    ScopedDialogs scoped(dialogs);
    saveExtensions({".lzh", ".zip"});
    EXPECT_EQ(test::stringAt("", "ExtList"), ".lzh/.zip/");
    Settings loaded = loadSettings();
    EXPECT_EQ(loaded.extensions, (std::vector<std::string>{".lzh", ".zip"}));

    loaded.extensions = {".cab"};
    saveSettings(loaded);  // leaves the list alone
    EXPECT_EQ(test::stringAt("", "ExtList"), ".lzh/.zip/");
}

TEST(Settings, ARunTakesTheProxyOnlyWhenItIsSwitchedOn) {
    Settings settings = changedSettings();
    CheckRunSettings run = checkRunSettings(settings);
    EXPECT_TRUE(run.author.proxy.inUse());
    EXPECT_EQ(run.author.proxy.ProxyPort, 8080);
    EXPECT_EQ(run.author.proxy.Password, settings.password);
    EXPECT_TRUE(run.author.restrainError);
    EXPECT_EQ(run.ntpServer, "ntp.example");
    EXPECT_EQ(run.ntpTimeOut, 1500);
    EXPECT_EQ(run.ntpAllowableError, 0);
    EXPECT_EQ(run.extensions, Settings{}.extensions);

    for (const char* port : {"", "x", "99999999999"}) {
        settings.proxyPort = port;
        settings.useProxy = true;
        EXPECT_THROW(checkRunSettings(settings), EProxyPortError) << port;
        settings.useProxy = false;
        EXPECT_FALSE(checkRunSettings(settings).author.proxy.inUse()) << port;
    }
}

}  // namespace
}  // namespace kestrin

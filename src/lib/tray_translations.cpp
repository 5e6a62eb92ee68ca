#include "lib/tray_translations.h"

#include <algorithm>
#include <mutex>

namespace tovi {
namespace {

struct Translation {
    std::string_view language;
    std::string_view key;
    std::string_view text;
};

// Every language has all eight keys; a test keeps it so.
constexpr Translation translations[] = {
    {"en", "tray.tooltip", "%{app_name} - Voice Input"},
    {"en", "tray.homepage", "Open %{app_name} Home"},
    {"en", "tray.feedback", "Feedback"},
    {"en", "tray.settings", "Settings..."},
    {"en", "tray.select_mic", "Select Microphone"},
    {"en", "tray.version", "Version %{version}"},
    {"en", "tray.check_update", "Check for Updates"},
    {"en", "tray.quit", "Quit %{app_name}"},

    {"de", "tray.tooltip", "%{app_name} - Spracheingabe"},
    {"de", "tray.homepage", "%{app_name}-Startseite öffnen"},
    {"de", "tray.feedback", "Feedback"},
    {"de", "tray.settings", "Einstellungen..."},
    {"de", "tray.select_mic", "Mikrofon auswählen"},
    {"de", "tray.version", "Version %{version}"},
    {"de", "tray.check_update", "Nach Updates suchen"},
    {"de", "tray.quit", "%{app_name} beenden"},

    {"es", "tray.tooltip", "%{app_name} - Entrada de voz"},
    {"es", "tray.homepage", "Abrir inicio de %{app_name}"},
    {"es", "tray.feedback", "Comentarios"},
    {"es", "tray.settings", "Configuración..."},
    {"es", "tray.select_mic", "Seleccionar micrófono"},
    {"es", "tray.version", "Versión %{version}"},
    {"es", "tray.check_update", "Buscar actualizaciones"},
    {"es", "tray.quit", "Salir de %{app_name}"},

    {"fr", "tray.tooltip", "%{app_name} - Saisie vocale"},
    {"fr", "tray.homepage", "Ouvrir l'accueil %{app_name}"},
    {"fr", "tray.feedback", "Commentaires"},
    {"fr", "tray.settings", "Paramètres..."},
    {"fr", "tray.select_mic", "Sélectionner le microphone"},
    {"fr", "tray.version", "Version %{version}"},
    {"fr", "tray.check_update", "Vérifier les mises à jour"},
    {"fr", "tray.quit", "Quitter %{app_name}"},

    {"pt", "tray.tooltip", "%{app_name} - Entrada de voz"},
    {"pt", "tray.homepage", "Abrir página inicial do %{app_name}"},
    {"pt", "tray.feedback", "Feedback"},
    {"pt", "tray.settings", "Configurações..."},
    {"pt", "tray.select_mic", "Selecionar microfone"},
    {"pt", "tray.version", "Versão %{version}"},
    {"pt", "tray.check_update", "Verificar atualizações"},
    {"pt", "tray.quit", "Sair do %{app_name}"},

    {"pl", "tray.tooltip", "%{app_name} - Wprowadzanie głosowe"},
    {"pl", "tray.homepage", "Otwórz stronę główną %{app_name}"},
    {"pl", "tray.feedback", "Opinie"},
    {"pl", "tray.settings", "Ustawienia..."},
    {"pl", "tray.select_mic", "Wybierz mikrofon"},
    {"pl", "tray.version", "Wersja %{version}"},
    {"pl", "tray.check_update", "Sprawdź aktualizacje"},
    {"pl", "tray.quit", "Zakończ %{app_name}"},

    {"ru", "tray.tooltip", "%{app_name} - Голосовой ввод"},
    {"ru", "tray.homepage", "Открыть главную %{app_name}"},
    {"ru", "tray.feedback", "Обратная связь"},
    {"ru", "tray.settings", "Настройки..."},
    {"ru", "tray.select_mic", "Выбрать микрофон"},
    {"ru", "tray.version", "Версия %{version}"},
    {"ru", "tray.check_update", "Проверить обновления"},
    {"ru", "tray.quit", "Выйти из %{app_name}"},

    {"ar", "tray.tooltip", "%{app_name} - إدخال صوتي"},
    {"ar", "tray.homepage", "فتح صفحة %{app_name} الرئيسية"},
    {"ar", "tray.feedback", "ملاحظات"},
    {"ar", "tray.settings", "إعدادات..."},
    {"ar", "tray.select_mic", "اختر الميكروفون"},
    {"ar", "tray.version", "الإصدار %{version}"},
    {"ar", "tray.check_update", "تحقق من التحديثات"},
    {"ar", "tray.quit", "خروج من %{app_name}"},

    {"ja", "tray.tooltip", "%{app_name} - 音声入力"},
    {"ja", "tray.homepage", "%{app_name}ホームページを開く"},
    {"ja", "tray.feedback", "フィードバック"},
    {"ja", "tray.settings", "設定..."},
    {"ja", "tray.select_mic", "マイクを選択"},
    {"ja", "tray.version", "バージョン %{version}"},
    {"ja", "tray.check_update", "更新を確認"},
    {"ja", "tray.quit", "%{app_name}を終了"},

    {"ko", "tray.tooltip", "%{app_name} - 음성 입력"},
    {"ko", "tray.homepage", "%{app_name} 홈페이지 열기"},
    {"ko", "tray.feedback", "피드백"},
    {"ko", "tray.settings", "설정..."},
    {"ko", "tray.select_mic", "마이크 선택"},
    {"ko", "tray.version", "버전 %{version}"},
    {"ko", "tray.check_update", "업데이트 확인"},
    {"ko", "tray.quit", "%{app_name} 종료"},

    {"zh-CN", "tray.tooltip", "%{app_name} - 语音输入"},
    {"zh-CN", "tray.homepage", "打开%{app_name}主页"},
    {"zh-CN", "tray.feedback", "反馈意见"},
    {"zh-CN", "tray.settings", "设置..."},
    {"zh-CN", "tray.select_mic", "选择麦克风"},
    {"zh-CN", "tray.version", "版本 %{version}"},
    {"zh-CN", "tray.check_update", "检查更新"},
    {"zh-CN", "tray.quit", "退出 %{app_name}"},

    {"hi", "tray.tooltip", "%{app_name} - वॉयस इनपुट"},
    {"hi", "tray.homepage", "%{app_name} होमपेज खोलें"},
    {"hi", "tray.feedback", "प्रतिक्रिया"},
    {"hi", "tray.settings", "सेटिंग्स..."},
    {"hi", "tray.select_mic", "माइक्रोफ़ोन चुनें"},
    {"hi", "tray.version", "संस्करण %{version}"},
    {"hi", "tray.check_update", "अपडेट की जांच करें"},
    {"hi", "tray.quit", "%{app_name} से बाहर निकलें"},
};

std::optional<std::string_view> lookup(std::string_view language, std::string_view key)
{
    for (auto const& entry : translations)
        if (entry.language == language && entry.key == key)
            return entry.text;
    return std::nullopt;
}

// "de-AT" → "de"; a private-use tail ("-x") left at the end is dropped too.
std::optional<std::string_view> shorter_code(std::string_view code)
{
    auto const dash = code.rfind('-');
    if (dash == std::string_view::npos)
        return std::nullopt;
    code = code.substr(0, dash);
    while (code.ends_with("-x"))
        code.remove_suffix(2);
    return code;
}

std::mutex locale_mutex;
std::string locale_value(default_locale);

}  // namespace

std::optional<std::string_view> translate(std::string_view language, std::string_view key)
{
    for (std::optional<std::string_view> code = language; code; code = shorter_code(*code))
        if (auto text = lookup(*code, key))
            return text;
    return lookup(default_locale, key);
}

std::string fill_placeholders(std::string_view text, std::span<TextArgument const> arguments)
{
    std::string filled;
    filled.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        auto const open = text.find("%{", at);
        auto const close = open == std::string_view::npos ? open : text.find('}', open + 2);
        if (close == std::string_view::npos) {
            filled.append(text.substr(at));
            break;
        }
        filled.append(text.substr(at, open - at));
        auto const name = text.substr(open + 2, close - open - 2);
        auto const argument = std::find_if(arguments.begin(), arguments.end(),
                                           [&](TextArgument const& candidate) { return candidate.first == name; });
        if (argument != arguments.end()) {
            filled.append(argument->second);
            at = close + 1;
        } else {
            // Not ours: keep "%{" and go on scanning after it, so a later placeholder is still found.
            filled.append("%{");
            at = open + 2;
        }
    }
    return filled;
}

std::string translate_with(std::string_view key, std::span<TextArgument const> arguments)
{
    auto const text = translate(current_locale(), key).value_or(key);
    return fill_placeholders(text, arguments);
}

std::string current_locale()
{
    std::lock_guard lock(locale_mutex);
    return locale_value;
}

void set_current_locale(std::string locale)
{
    std::lock_guard lock(locale_mutex);
    locale_value = std::move(locale);
}

}  // namespace tovi

// Prints what a shortcut (.lnk) carries, one "key: value" line each: its target, its working
// folder, its icon and its app user model id, read through the shortcut's property store
// ("app_id_error: <HRESULT>" where the system cannot read it). Exit 1 when the file does not
// load as a shortcut.
//   shortcut_info.exe <file.lnk>
#include <cstdio>
#include <string>

// clang-format off
#include <windows.h>
#include <shobjidl.h>
#include <propkey.h>
// clang-format on

namespace {

std::string utf8(const wchar_t* wide) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(size > 0 ? size - 1 : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), size, nullptr, nullptr);
    return text;
}

unsigned long code(HRESULT result) {
    return static_cast<unsigned long>(result);
}

void print_app_id(IShellLinkW* link) {
    IPropertyStore* store = nullptr;
    HRESULT result = link->QueryInterface(IID_IPropertyStore, reinterpret_cast<void**>(&store));
    if (FAILED(result)) {
        std::printf("app_id_error: 0x%08lx\n", code(result));
        return;
    }
    PROPVARIANT value;
    PropVariantInit(&value);
    result = store->GetValue(PKEY_AppUserModel_ID, &value);
    if (FAILED(result)) {
        std::printf("app_id_error: 0x%08lx\n", code(result));
    } else {
        std::printf("app_id: %s\n", value.vt == VT_LPWSTR ? utf8(value.pwszVal).c_str() : "");
    }
    PropVariantClear(&value);
    store->Release();
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::printf("usage: shortcut_info <file.lnk>\n");
        return 2;
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IShellLinkW* link = nullptr;
    HRESULT result = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IShellLinkW, reinterpret_cast<void**>(&link));
    if (FAILED(result)) {
        std::printf("error: no shell link object (0x%08lx)\n", code(result));
        return 1;
    }
    IPersistFile* file = nullptr;
    link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
    result = file->Load(argv[1], STGM_READ);
    if (FAILED(result)) {
        std::printf("error: not a shortcut (0x%08lx)\n", code(result));
        return 1;
    }
    wchar_t text[MAX_PATH * 2] = {};
    if (SUCCEEDED(link->GetPath(text, MAX_PATH * 2, nullptr, SLGP_RAWPATH))) {
        std::printf("target: %s\n", utf8(text).c_str());
    }
    if (SUCCEEDED(link->GetWorkingDirectory(text, MAX_PATH * 2))) {
        std::printf("working_dir: %s\n", utf8(text).c_str());
    }
    int icon_index = 0;
    if (SUCCEEDED(link->GetIconLocation(text, MAX_PATH * 2, &icon_index))) {
        std::printf("icon: %s,%d\n", utf8(text).c_str(), icon_index);
    }
    print_app_id(link);
    file->Release();
    link->Release();
    CoUninitialize();
    return 0;
}

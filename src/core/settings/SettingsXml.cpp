#include "settings/SettingsXml.h"

#include "platform/TextConversion.h"
#include "settings/ArchiveVersion.h"
#include "settings/PersistedFields.h"
#include "settings/SettingAssignment.h"
#include "settings/SettingsFileCheck.h"

#include <boost/archive/archive_exception.hpp>
#include <boost/archive/xml_iarchive.hpp>
#include <boost/archive/xml_oarchive.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/tracking.hpp>
#include <boost/serialization/version.hpp>
#include <sstream>

namespace quillmarsh {

// What the archive reads: the record, of which only the first count settings are in the document.
// It is read as the object "_globalStatus" with the same class version and tracking as the record
// is written with, so the archive sees the same XML.
struct SettingsPrefix {
    Parameters* settings;
    std::size_t count;
    std::size_t loaded = 0;
};

} // namespace quillmarsh

BOOST_CLASS_VERSION(quillmarsh::Parameters, 1)
BOOST_CLASS_TRACKING(quillmarsh::Parameters, boost::serialization::track_never)
BOOST_CLASS_VERSION(quillmarsh::SettingsPrefix, 1)
BOOST_CLASS_TRACKING(quillmarsh::SettingsPrefix, boost::serialization::track_never)

namespace quillmarsh {

namespace {

constexpr unsigned kClassVersion = 1;
constexpr const char* kObjectName = "_globalStatus";

// The archive's own wide-string conversion depends on the C locale; converting to UTF-8 here writes
// the same XML for any locale.
template <class Archive> void saveField(Archive& ar, const char* key, const std::wstring& value) {
    std::string utf8 = narrow(value);
    ar << boost::serialization::make_nvp(key, utf8);
}

template <class Archive, class T> void saveField(Archive& ar, const char* key, const T& value) {
    ar << boost::serialization::make_nvp(key, value);
}

// Each field is read into a copy and stored only once its closing tag has been checked, so an
// element with the wrong name leaves the field it stood in for untouched.
template <class Archive> void loadField(Archive& ar, const char* key, std::wstring& value) {
    std::string utf8;
    ar >> boost::serialization::make_nvp(key, utf8);
    value = widen(utf8);
}

template <class Archive, class T> void loadField(Archive& ar, const char* key, T& value) {
    T read = value;
    ar >> boost::serialization::make_nvp(key, read);
    value = std::move(read);
}

} // namespace

template <class Archive> void serialize(Archive& ar, Parameters& settings, const unsigned int) {
    static_assert(Archive::is_saving::value, "settings are read through SettingsPrefix");
    const Parameters& record = settings;
    forEachPersistedField(record, [&ar](const char* key, const auto& member) { saveField(ar, key, member); });
}

template <class Archive> void serialize(Archive& ar, SettingsPrefix& prefix, const unsigned int version) {
    static_assert(Archive::is_loading::value, "settings are written as Parameters");
    // The library itself does not refuse an object written by a newer program (the check did already).
    if (version > kClassVersion) {
        throw boost::archive::archive_exception(boost::archive::archive_exception::unsupported_class_version,
                                                kObjectName);
    }
    std::size_t index = 0;
    forEachPersistedField(*prefix.settings, [&](const char* key, auto& member) {
        if (index++ < prefix.count) {
            loadField(ar, key, member);
            ++prefix.loaded;
        }
    });
}

namespace {

// The archive's document for the settings the check found good: the archive writes no other.
std::string archiveDocument(const CheckedSettingsFile& checked) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n"
                      "<!DOCTYPE boost_serialization>\n"
                      "<boost_serialization signature=\"serialization::archive\" version=\"" +
                      std::to_string(checked.archiveVersion) +
                      "\">\n"
                      "<_globalStatus class_id=\"0\" tracking_level=\"0\" version=\"" +
                      std::to_string(checked.classVersion) + "\">\n";
    const auto& keys = persistedSettingKeys();
    for (std::size_t i = 0; i < checked.settings.size() && i < keys.size(); ++i) {
        xml += "\t<" + keys[i] + ">" + checked.settings[i].value + "</" + keys[i] + ">\n";
    }
    xml += "</_globalStatus>\n</boost_serialization>\n";
    return acceptArchiveVersion(std::move(xml));
}

} // namespace

std::string writeSettingsXml(const Parameters& settings) {
    std::ostringstream stream;
    {
        boost::archive::xml_oarchive archive(stream);
        archive << boost::serialization::make_nvp(kObjectName, settings);
    } // the archive writes its closing tags when it ends
    return stampArchiveVersion(stream.str());
}

void readSettingsXml(std::string_view xml, Parameters& settings) {
    const CheckedSettingsFile checked = checkSettingsFile(xml);
    if (!checked.settings.empty()) {
        SettingsPrefix prefix{&settings, checked.settings.size()};
        try {
            std::istringstream stream(archiveDocument(checked));
            boost::archive::xml_iarchive archive(stream);
            archive >> boost::serialization::make_nvp(kObjectName, prefix);
        } catch (const std::exception& error) {
            // Every value was checked, so this is not expected; it is reported as a damaged value.
            const auto* archiveError = dynamic_cast<const boost::archive::archive_exception*>(&error);
            const int code = archiveError != nullptr ? archiveError->code : 0;
            if (prefix.loaded < checked.settings.size()) {
                throw SettingsFileError("line " + std::to_string(checked.settings[prefix.loaded].line) +
                                            ": the value of <" + persistedSettingKeys().at(prefix.loaded) +
                                            "> cannot be read (" + error.what() + ")",
                                        code);
            }
            throw SettingsFileError(std::string("the settings cannot be read (") + error.what() + ")", code);
        }
    }
    if (checked.problem) {
        throw SettingsFileError(checked.problem->message, checked.problem->code);
    }
}

} // namespace quillmarsh

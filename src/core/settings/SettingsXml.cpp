#include "settings/SettingsXml.h"

#include "platform/TextConversion.h"
#include "settings/ArchiveVersion.h"
#include "settings/PersistedFields.h"

#include <boost/archive/archive_exception.hpp>
#include <boost/archive/xml_iarchive.hpp>
#include <boost/archive/xml_oarchive.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/tracking.hpp>
#include <boost/serialization/version.hpp>
#include <sstream>

BOOST_CLASS_VERSION(quillmarsh::Parameters, 1)
BOOST_CLASS_TRACKING(quillmarsh::Parameters, boost::serialization::track_never)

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

template <class Archive> void serialize(Archive& ar, Parameters& settings, const unsigned int version) {
    if constexpr (Archive::is_loading::value) {
        // The library itself does not refuse an object written by a newer program.
        if (version > kClassVersion) {
            throw boost::archive::archive_exception(
                boost::archive::archive_exception::unsupported_class_version, kObjectName);
        }
        forEachPersistedField(settings, [&ar](const char* key, auto& member) { loadField(ar, key, member); });
    } else {
        const Parameters& record = settings;
        forEachPersistedField(record,
                              [&ar](const char* key, const auto& member) { saveField(ar, key, member); });
    }
}

std::string writeSettingsXml(const Parameters& settings) {
    std::ostringstream stream;
    {
        boost::archive::xml_oarchive archive(stream);
        archive << boost::serialization::make_nvp(kObjectName, settings);
    } // the archive writes its closing tags when it ends
    return stampArchiveVersion(stream.str());
}

void readSettingsXml(const std::string& xml, Parameters& settings) {
    std::istringstream stream(acceptArchiveVersion(xml));
    boost::archive::xml_iarchive archive(stream);
    archive >> boost::serialization::make_nvp(kObjectName, settings);
    // On destruction the archive tries to read the root's closing tag and throws, from its destructor,
    // when the text ends early; a failed stream makes it skip that read. Nothing follows the record.
    stream.setstate(std::ios::failbit);
}

} // namespace quillmarsh

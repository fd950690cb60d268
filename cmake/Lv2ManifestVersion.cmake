# Runs after the LV2 bundle is built: gives the plug-in in manifest.ttl the version that
# dsp.ttl already carries. Hosts that only read manifests (to list plug-ins, or to choose the
# newer of two installed copies) otherwise see no version at all.
# Expects MANIFEST (the file) and VERSION (x.y.z); the LV2 version is minor.micro = y.z.
string(REPLACE "." ";" parts "${VERSION}")
list(GET parts 1 minor)
list(GET parts 2 micro)
file(READ "${MANIFEST}" text)

if(NOT text MATCHES "lv2:microVersion")
    string(REPLACE "\ta lv2:Plugin ;\n" "\ta lv2:Plugin ;\n\tlv2:minorVersion ${minor} ;\n\tlv2:microVersion ${micro} ;\n" text "${text}")
    file(WRITE "${MANIFEST}" "${text}")
endif()

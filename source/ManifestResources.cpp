#include "ManifestResources.h"

#include "gfx/text/FontRegistry.h"
#include "sys/Assets.h"

const std::vector<ManifestResources::LibraryEntry>& ManifestResources::libraries()
{
	// Manifests live with the libraries they describe, in the built assets folder.
	static const std::vector<LibraryEntry> table = {
		{"videos", "assets/manifest/videos.json"},
		{"songs", "assets/manifest/songs.json"},
		{"shared", "assets/manifest/shared.json"},
		{"week2", "assets/manifest/week2.json"},
		{"week3", "assets/manifest/week3.json"},
		{"week4", "assets/manifest/week4.json"},
		{"week5", "assets/manifest/week5.json"},
		{"week6", "assets/manifest/week6.json"},
		{"week7", "assets/manifest/week7.json"},
		{"default", "assets/manifest/default.json"},
	};
	return table;
}

void ManifestResources::init(const Dynamic& config)
{
	preloadLibraries.clear();
	preloadLibraryNames.clear();
	rootPath.clear();
	bool haveRoot = false;
	if (config.isObject() && config.asObject().has("rootPath") && !config["rootPath"].isNull())
	{
		rootPath = config["rootPath"].toString();
		haveRoot = true;
	}
	if (!haveRoot)
		rootPath = "./";

	FontRegistry& fonts = FontRegistry::instance();
	fonts.registerFont(rootPath + std::string(FontRegistry::PIXEL_FILE));
	fonts.registerFont(rootPath + std::string(FontRegistry::VCR_FILE));

	for (const LibraryEntry& lib : libraries())
		Assets::setLibraryPath(lib.name, rootPath + lib.manifest);
	for (const LibraryEntry& lib : libraries())
	{
		if (const AssetLibrary* loaded = Assets::getLibrary(lib.name))
			preloadLibraries.push_back(loaded);
		else
			preloadLibraryNames.push_back(lib.name);
	}
}

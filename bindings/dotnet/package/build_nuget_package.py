# SPDX-License-Identifier: MIT
"""Writes the NuGet package Corvale.Parsers.VERSION.nupkg from the standard
library alone. A .nupkg is an Open Packaging Conventions zip: the files at
their paths, the manifest (Corvale.Parsers.nuspec, with $version$ filled in)
at the root, [Content_Types].xml naming each part's type, _rels/.rels
pointing at the manifest and the core properties, and the core properties
under package/services/metadata/. Debian's nuget (2.8) cannot write this
package: it refuses the manifest's <license> and <readme> elements.

    build_nuget_package.py --version X.Y.Z --output FOLDER PATH_IN_PACKAGE=FILE...
"""

from __future__ import annotations

import argparse
import hashlib
import sys
import xml.etree.ElementTree as xml
from pathlib import Path
from xml.sax.saxutils import escape

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parents[2] / "packaging"))
from zip_archive import write_zip  # noqa: E402  (the project's packaging folder, above)

MANIFEST = HERE / "Corvale.Parsers.nuspec"
NUSPEC = "{http://schemas.microsoft.com/packaging/2013/05/nuspec.xsd}"
OCTET = "application/octet"


def content_types(paths: list[str]) -> str:
    # A default type for each extension, and one for each part without an extension.
    extensions = sorted({Path(path).suffix[1:] for path in paths if Path(path).suffix})
    defaults = [("rels", "application/vnd.openxmlformats-package.relationships+xml"),
                ("psmdcp", "application/vnd.openxmlformats-package.core-properties+xml")]
    defaults += [(extension, OCTET) for extension in extensions if extension not in ("rels", "psmdcp")]
    lines = [f'  <Default Extension="{extension}" ContentType="{kind}" />' for extension, kind in defaults]
    lines += [f'  <Override PartName="/{path}" ContentType="{OCTET}" />'
              for path in paths if not Path(path).suffix]
    return ('<?xml version="1.0" encoding="utf-8"?>\n'
            '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">\n'
            + "\n".join(lines) + "\n</Types>\n")


def relationships(manifest: str, properties: str) -> str:
    return ('<?xml version="1.0" encoding="utf-8"?>\n'
            '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">\n'
            f'  <Relationship Type="http://schemas.microsoft.com/packaging/2010/07/manifest" '
            f'Target="/{manifest}" Id="R{name_hash(manifest)}" />\n'
            f'  <Relationship Type="http://schemas.openxmlformats.org/package/2006/relationships/metadata/'
            f'core-properties" Target="/{properties}" Id="R{name_hash(properties)}" />\n'
            '</Relationships>\n')


def core_properties(metadata: xml.Element) -> str:
    def field(name: str) -> str:
        return escape(metadata.findtext(f"{NUSPEC}{name}", default=""))
    return ('<?xml version="1.0" encoding="utf-8"?>\n'
            '<coreProperties xmlns:dc="http://purl.org/dc/elements/1.1/" '
            'xmlns:dcterms="http://purl.org/dc/terms/" '
            'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" '
            'xmlns="http://schemas.openxmlformats.org/package/2006/metadata/core-properties">\n'
            f'  <dc:creator>{field("authors")}</dc:creator>\n'
            f'  <dc:description>{field("description")}</dc:description>\n'
            f'  <dc:identifier>{field("id")}</dc:identifier>\n'
            f'  <version>{field("version")}</version>\n'
            f'  <keywords>{field("tags")}</keywords>\n'
            f'  <dc:title>{field("title")}</dc:title>\n'
            '  <lastModifiedBy>build_nuget_package.py</lastModifiedBy>\n'
            '</coreProperties>\n')


def name_hash(name: str) -> str:
    # Identifiers and the properties' file name that stay the same from build to build.
    return hashlib.sha256(name.encode()).hexdigest()[:16].upper()


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--version", required=True)
    parser.add_argument("--output", type=Path, required=True)
    parser.add_argument("files", nargs="+", metavar="PATH_IN_PACKAGE=FILE")
    arguments = parser.parse_args()

    files = []
    for argument in arguments.files:
        path, separator, source = argument.partition("=")
        if not separator or not Path(source).is_file():
            sys.exit(f"{argument}: not PATH_IN_PACKAGE=FILE with an existing file")
        files.append((path, Path(source).read_bytes()))

    manifest_text = MANIFEST.read_text(encoding="utf-8").replace("$version$", arguments.version)
    metadata = xml.fromstring(manifest_text).find(f"{NUSPEC}metadata")
    package_id = metadata.findtext(f"{NUSPEC}id")
    readme = metadata.findtext(f"{NUSPEC}readme")
    if readme not in (path for path, _ in files):
        sys.exit(f"{MANIFEST}: <readme> names {readme}, which the package does not hold")
    manifest = f"{package_id}.nuspec"
    properties = f"package/services/metadata/core-properties/{name_hash(package_id + arguments.version)}.psmdcp"
    parts = files + [(manifest, manifest_text.encode()),
                     (properties, core_properties(metadata).encode())]
    parts += [("_rels/.rels", relationships(manifest, properties).encode()),
              ("[Content_Types].xml", content_types([path for path, _ in parts]).encode())]

    arguments.output.mkdir(parents=True, exist_ok=True)
    package = arguments.output / f"{package_id}.{arguments.version}.nupkg"
    write_zip(package, ((path, data, 0o644) for path, data in parts))
    print(package)


if __name__ == "__main__":
    main()

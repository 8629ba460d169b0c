#!/usr/bin/env bash
# The VS Code extension builds into a .vsix with its npm packages, and the package holds the
# grammar, the language configuration and the client with the library it starts the server
# with. Skipped (status 77) where there is no npm or the packages cannot be had.
set -euo pipefail
sorgente=$1
command -v npm >/dev/null && command -v node >/dev/null || { echo "no npm: skipped"; exit 77; }
lavoro=$(mktemp -d)
trap 'rm -rf "$lavoro"' EXIT
cp -r "$sorgente"/package.json "$sorgente"/package-lock.json "$sorgente"/extension.js \
    "$sorgente"/language-configuration.json "$sorgente"/README.md "$sorgente"/syntaxes \
    "$sorgente"/.vscodeignore "$lavoro"/
cd "$lavoro"
if ! npm ci --prefer-offline --no-audit --no-fund >npm.log 2>&1; then
    tail -5 npm.log
    echo "the npm packages could not be installed: skipped"
    exit 77
fi
npx --no-install vsce package --skip-license --out compattatore.vsix >vsce.log 2>&1 ||
    { cat vsce.log; exit 1; }
elenco=$(unzip -Z1 compattatore.vsix)
for f in extension/package.json extension/extension.js extension/language-configuration.json \
    extension/syntaxes/compattatore.tmLanguage.json \
    extension/node_modules/vscode-languageclient/package.json; do
    grep -qx "$f" <<<"$elenco" || { echo "compattatore.vsix lacks $f"; exit 1; }
done
echo "compattatore.vsix: $(wc -l <<<"$elenco") files"

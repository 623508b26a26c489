// SPDX-License-Identifier: MIT
// The symbols of each open document, computed once per version: outline
// views, breadcrumbs and workspace searches all ask again for a version
// that has not changed.

export class VersionCache {
    /** @param {(document) => unknown} compute */
    constructor(compute) {
        this.compute = compute;
        this.entries = new Map();
    }

    get(document) {
        const entry = this.entries.get(document.uri);
        if (entry !== undefined && entry.version === document.version) return entry.value;
        const value = this.compute(document);
        this.entries.set(document.uri, { version: document.version, value });
        return value;
    }

    forget(uri) {
        this.entries.delete(uri);
    }
}

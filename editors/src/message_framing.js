// SPDX-License-Identifier: MIT
// The server's input, passed on to the protocol's reader one whole message
// at a time, with each header block rewritten as its Content-Length alone.
// The reader, given a header block without a usable Content-Length, cannot
// know where the body ends and reads every later message wrong; here such a
// block is logged and skipped, with whatever follows it up to the next
// Content-Length header, where reading starts again. A body that is not
// JSON is the reader's to log: its length is known, so nothing after it is
// lost.

import { Transform } from 'node:stream';

const headerEnd = Buffer.from('\r\n\r\n');
const lengthHeader = /^content-length:[ \t]*(\d+)[ \t]*$/im;
const lengthName = Buffer.from('content-length:');

// Where the next "Content-Length:" begins in `bytes`, ASCII case ignored.
function nextLengthHeader(bytes, from) {
    const lower = Buffer.from(bytes.subarray(from)).map((byte) => (byte >= 0x41 && byte <= 0x5a ? byte | 0x20 : byte));
    const at = lower.indexOf(lengthName);
    return at < 0 ? -1 : from + at;
}

export class MessageFraming extends Transform {
    /** @param {(message: string) => void} log */
    constructor(log) {
        super();
        this.log = log;
        this.pending = Buffer.alloc(0);
        this.bodyLeft = 0;
        this.skipping = false;
    }

    _transform(chunk, _encoding, done) {
        this.pending = this.pending.length === 0 ? chunk : Buffer.concat([this.pending, chunk]);
        for (;;) {
            if (this.bodyLeft > 0) {
                const body = this.pending.subarray(0, this.bodyLeft);
                this.push(body);
                this.bodyLeft -= body.length;
                this.pending = this.pending.subarray(body.length);
                if (this.bodyLeft > 0) break;
                continue;
            }
            if (this.skipping) {
                const at = nextLengthHeader(this.pending, 0);
                if (at < 0) {
                    // Keep what may be the start of the header the next chunk completes.
                    this.pending = this.pending.subarray(Math.max(0, this.pending.length - lengthName.length));
                    break;
                }
                this.pending = this.pending.subarray(at);
                this.skipping = false;
            }
            const end = this.pending.indexOf(headerEnd);
            if (end < 0) break;
            const header = this.pending.subarray(0, end).toString('latin1');
            const length = lengthHeader.exec(header);
            if (length === null) {
                this.log(`a message without a Content-Length header was skipped, up to the next one: ${JSON.stringify(header.slice(0, 200))}`);
                // The block itself may end in one, after bytes that are no header.
                this.pending = this.pending.subarray(1);
                this.skipping = true;
                continue;
            }
            const noHeaders = header.split(/\r?\n/).filter((line) => !/^[A-Za-z0-9-]+:/.test(line));
            if (noHeaders.length > 0) this.log(`bytes that are no header were skipped: ${JSON.stringify(noHeaders.join('\n').slice(0, 200))}`);
            this.pending = this.pending.subarray(end + headerEnd.length);
            this.push(`Content-Length: ${length[1]}\r\n\r\n`);
            this.bodyLeft = Number(length[1]);
        }
        done();
    }
}

;;; emacs.el --- Emacs's Eglot on the language server  -*- lexical-binding: t -*-
;; SPDX-License-Identifier: MIT

;; For each case: open the file, connect Eglot as `eglot-ensure' would, ask
;; for the document symbols, rename the word's first whole-word occurrence
;; with `eglot-rename' (which applies the edit the way Eglot applies one),
;; and write the buffer out.  What the editor received goes to a JSON file
;; for editors.test.js to compare.  Run by editors.test.js:
;; emacs --batch -l emacs.el.

(require 'package)
(package-initialize)
(require 'eglot)
(require 'json)

(define-derived-mode corvale-vb-mode prog-mode "VB"
  "Visual Basic source, for the test.")
(define-derived-mode corvale-csharp-mode prog-mode "C#"
  "C# source, for the test (Emacs 28 has no C# mode).")
(add-to-list 'auto-mode-alist '("\\.\\(bas\\|cls\\|frm\\|ctl\\)\\'" . corvale-vb-mode))
(add-to-list 'auto-mode-alist '("\\.cs\\'" . corvale-csharp-mode))

(let ((command (append (json-parse-string (getenv "CORVALE_LSP_COMMAND")) nil)))
  (setq eglot-server-programs
        `(((corvale-vb-mode :language-id "vb") . ,command)
          ((c++-mode :language-id "cpp") . ,command)
          ((c-mode :language-id "c") . ,command)
          ((corvale-csharp-mode :language-id "csharp") . ,command))))
(setq eglot-sync-connect 30
      eglot-connect-timeout 30
      eglot-autoshutdown nil)

(defun corvale-test-fail (format-string &rest args)
  (princ (concat "emacs.el: " (apply #'format format-string args) "\n") #'external-debugging-output)
  (kill-emacs 1))

(condition-case problem
    (let ((received '()))
      (dolist (case (append (json-parse-string (getenv "CORVALE_EDITOR_CASES") :object-type 'plist) nil))
        (let ((file (plist-get case :file))
              (word (plist-get case :word)))
          (with-current-buffer (find-file-noselect file)
            (apply #'eglot (eglot--guess-contact))
            (let* ((server (or (eglot-current-server) (corvale-test-fail "%s: Eglot did not connect" file)))
                   (symbols (jsonrpc-request server :textDocument/documentSymbol
                                             `(:textDocument ,(eglot--TextDocumentIdentifier)))))
              ;; The first whole-word occurrence, case-sensitive.
              (goto-char (point-min))
              (let ((case-fold-search nil))
                (unless (re-search-forward (concat "\\_<" (regexp-quote word) "\\_>") nil t)
                  (corvale-test-fail "%s not found in %s" word file)))
              (goto-char (match-beginning 0))
              (let ((prepared (jsonrpc-request server :textDocument/prepareRename
                                               (eglot--TextDocumentPositionParams))))
                (eglot-rename (plist-get case :newName))
                (write-region nil nil (plist-get case :renamedTo))
                (push (list :file file
                            :languageId (eglot--language-id server)
                            :symbols symbols
                            :placeholder (plist-get prepared :placeholder))
                      received))
              (eglot-shutdown server)
              (set-buffer-modified-p nil)
              (kill-buffer)))))
      (with-temp-file (getenv "CORVALE_EDITOR_OUTPUT")
        (insert (json-serialize (vconcat (nreverse received)))))
      (kill-emacs 0))
  (error (corvale-test-fail "%S" problem)))

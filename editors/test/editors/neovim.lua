-- SPDX-License-Identifier: MIT
-- Neovim's own LSP client (vim.lsp, as in Neovim 0.7 and later) on the
-- language server: for each case, open the file, ask for its document
-- symbols, ask to rename the word's first whole-word occurrence, apply the
-- edit the way Neovim applies one, and write the buffer out. What the
-- editor received goes to a JSON file for editors.test.js to compare.
-- Run by editors.test.js: nvim --headless --clean -c 'luafile neovim.lua'.

local command = vim.fn.json_decode(os.getenv('CORVALE_LSP_COMMAND'))
local cases = vim.fn.json_decode(os.getenv('CORVALE_EDITOR_CASES'))
local output = os.getenv('CORVALE_EDITOR_OUTPUT')
local timeout = 20000

local function fail(message)
    io.stderr:write('neovim.lua: ' .. message .. '\n')
    vim.cmd('cquit 1')
end

local function request(client, bufnr, method, params)
    local answer, err = client.request_sync(method, params, timeout, bufnr)
    if answer == nil then fail(method .. ': no answer: ' .. tostring(err)) end
    if answer.err ~= nil then fail(method .. ': ' .. vim.inspect(answer.err)) end
    return answer.result
end

local ok, problem = pcall(function()
    local received = {}
    for _, case in ipairs(cases) do
        vim.cmd('edit ' .. vim.fn.fnameescape(case.file))
        local bufnr = vim.api.nvim_get_current_buf()
        local client_id = vim.lsp.start_client({
            name = 'corvale',
            cmd = command,
            root_dir = vim.fn.fnamemodify(case.file, ':h'),
        })
        if client_id == nil then fail('the server did not start') end
        vim.lsp.buf_attach_client(bufnr, client_id)
        local client = vim.lsp.get_client_by_id(client_id)
        if not vim.wait(timeout, function() return client.initialized end, 20) then fail('no answer to initialize') end

        local symbols = request(client, bufnr, 'textDocument/documentSymbol',
            { textDocument = vim.lsp.util.make_text_document_params(bufnr) })

        -- The first whole-word occurrence, case-sensitive.
        vim.fn.cursor(1, 1)
        local at = vim.fn.searchpos('\\C\\<' .. case.word .. '\\>', 'cW')
        if at[1] == 0 then fail(case.word .. ' not found in ' .. case.file) end
        vim.api.nvim_win_set_cursor(0, { at[1], at[2] - 1 })
        local params = vim.lsp.util.make_position_params()
        local prepared = request(client, bufnr, 'textDocument/prepareRename', params)
        params.newName = case.newName
        local edit = request(client, bufnr, 'textDocument/rename', params)
        vim.lsp.util.apply_workspace_edit(edit, client.offset_encoding)
        vim.cmd('write! ' .. vim.fn.fnameescape(case.renamedTo))

        table.insert(received, {
            file = case.file,
            languageId = vim.bo[bufnr].filetype,
            symbols = symbols,
            placeholder = prepared.placeholder,
        })
        vim.lsp.stop_client(client_id)
        vim.cmd('bwipeout!')
    end
    local file = io.open(output, 'w')
    file:write(vim.fn.json_encode(received))
    file:close()
end)
if not ok then fail(tostring(problem)) end
vim.cmd('qall!')

// OrderService: totals and stores customer orders.
// A method named in a comment, void Cancel() { }, is not reported.
#region Usings
using System;
using System.Collections.Generic;
using System.IO;
#endregion

namespace Shop.Orders
{
    public sealed class OrderService
    {
        private const string ExportFolder = @"C:\Shop\Exports\";
        private readonly List<decimal> _totals = new List<decimal>();

        public int Count { get { return _totals.Count; } }

        public decimal Largest => _totals.Count == 0 ? 0m : Max();

        public OrderService(IEnumerable<decimal> totals)
        {
            _totals.AddRange(totals);
        }

        public void Add(decimal total)
        {
            if (total < 0m)
            {
                throw new ArgumentOutOfRangeException(nameof(total), "a total is never negative {");
            }
            _totals.Add(total);
        }

        private decimal Max()
        {
            decimal largest = 0m;
            foreach (var total in _totals) { if (total > largest) largest = total; }
            return largest;
        }

        public string Export(string name,
                             char separator = ';')
        {
            var path = Path.Combine(ExportFolder, name);
            var header = @"""Total"" {one per line}";
            File.WriteAllText(path, header + separator + string.Join("\n", _totals));
            return path;
        }
    }
}
